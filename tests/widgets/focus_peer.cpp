// An ordinary X11 client that holds the keyboard focus, as a text editor
// in front would: prints "focus:1" / "focus:0" as it gains and loses the
// focus and "typed:<text>" for each key that reaches it.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRasterWindow>

#include <cstdio>

namespace {
void say(const QByteArray &line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

class Peer : public QRasterWindow
{
protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!event->text().isEmpty())
            say("typed:" + event->text().toUtf8());
    }
    void focusInEvent(QFocusEvent *) override { say("focus:1"); }
    void focusOutEvent(QFocusEvent *) override { say("focus:0"); }
};
} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    Peer peer;
    peer.setFlag(Qt::X11BypassWindowManagerHint);
    peer.setGeometry(400, 300, 200, 100);
    peer.show();
    peer.requestActivate();
    return app.exec();
}
