// The Qt Quick floor the benchmarks compare Brimlet with: one frameless
// 200 × 36 window with a text updated each second, Qt Quick's software
// renderer, a QGuiApplication and nothing else.
//   brimlet_floor             stays collapsed
//   brimlet_floor --hover     also reads lines from stdin; each one runs a
//                             hover cycle: the window grows to 800 × 110 in
//                             0.28 s, stays 1.8 s (the 1.5 s shown and the
//                             0.3 s collapse delay), shrinks back in 0.22 s,
//                             all with Brimlet's ease-in-ease-out curve
//   brimlet_floor --frames    prints "frame WxH" on stderr for each frame
#include <QEasingCurve>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QVariantAnimation>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {
const QByteArray clockQml = R"(import QtQuick
Rectangle {
    color: "black"
    Text {
        id: clock
        anchors.centerIn: parent
        color: "white"
        font.pixelSize: 13
        text: Qt.formatTime(new Date(), "hh:mm:ss")
    }
    Timer {
        interval: 1000; running: true; repeat: true
        onTriggered: clock.text = Qt.formatTime(new Date(), "hh:mm:ss")
    }
}
)";
} // namespace

int main(int argc, char *argv[])
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const bool hover = app.arguments().contains(QStringLiteral("--hover"));
    const bool logFrames = app.arguments().contains(QStringLiteral("--frames"));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(clockQml, QUrl());
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
    if (!root) {
        std::fprintf(stderr, "floor: %s\n", qPrintable(component.errorString()));
        return 1;
    }

    QQuickWindow window;
    window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    // Below Brimlet's notch, so the two never cover each other.
    const QRect screen = window.screen()->geometry();
    const auto rectAt = [&screen](int w, int h) { return QRect(screen.center().x() - w / 2, 300, w, h); };
    const QRect collapsed = rectAt(200, 36);
    const QRect expanded = rectAt(800, 110);
    window.setGeometry(collapsed);
    root->setParentItem(window.contentItem());
    const auto fill = [&] { root->setSize(window.contentItem()->size()); };
    QObject::connect(window.contentItem(), &QQuickItem::widthChanged, fill);
    QObject::connect(window.contentItem(), &QQuickItem::heightChanged, fill);
    fill();
    window.show();
    // One line per frame on screen, with the size it was drawn at.
    if (logFrames) {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window,
                         [&window] { std::fprintf(stderr, "frame %dx%d\n", window.width(), window.height()); });
    }

    QVariantAnimation animation;
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation.setEasingCurve(curve);
    QObject::connect(&animation, &QVariantAnimation::valueChanged,
                     [&window](const QVariant &v) { window.setGeometry(v.toRect()); });
    const auto animateTo = [&](const QRect &target, int ms) {
        animation.stop();
        animation.setStartValue(window.geometry());
        animation.setEndValue(target);
        animation.setDuration(ms);
        animation.start();
    };

    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    commands.setEnabled(hover);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            commands.setEnabled(false);
            return;
        }
        animateTo(expanded, 280);
        QTimer::singleShot(280 + 1800, &window, [&] { animateTo(collapsed, 220); });
    });
    return app.exec();
}
