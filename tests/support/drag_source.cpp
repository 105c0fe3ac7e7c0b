// A window that starts a drag of the files (or, with --text, of a text)
// named on its command line when the left button is pressed and moved.
// Prints "ready" once shown and "drag ended" when the drag is over.
//   brimlet_drag_source X Y [--text] FILE...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {
class Source : public QWidget
{
public:
    Source(QList<QUrl> urls, QString text)
        : m_urls(std::move(urls))
        , m_text(std::move(text))
    {
        setWindowTitle(QStringLiteral("Brimlet drag source"));
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::darkGreen));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_pressedAt = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_dragging)
            return;
        if ((event->position().toPoint() - m_pressedAt).manhattanLength() < 4)
            return;
        m_dragging = true;
        auto *drag = new QDrag(this);
        auto *mime = new QMimeData;
        if (m_text.isEmpty())
            mime->setUrls(m_urls);
        else
            mime->setText(m_text);
        drag->setMimeData(mime);
        const Qt::DropAction result = drag->exec(Qt::CopyAction);
        std::printf("drag ended %d\n", int(result));
        std::fflush(stdout);
        m_dragging = false;
    }

private:
    QList<QUrl> m_urls;
    QString m_text;
    QPoint m_pressedAt;
    bool m_dragging = false;
};
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = QApplication::arguments().mid(1);
    if (args.size() < 3)
        return 2;
    const int x = args.takeFirst().toInt();
    const int y = args.takeFirst().toInt();
    QString text;
    QList<QUrl> urls;
    if (args.first() == QLatin1String("--text")) {
        args.removeFirst();
        text = args.join(QLatin1Char(' '));
    } else {
        for (const QString &file : args)
            urls.append(QUrl::fromLocalFile(file));
    }
    Source source(urls, text);
    source.setGeometry(x, y, 200, 200);
    source.show();
    QTimer::singleShot(300, &source, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
