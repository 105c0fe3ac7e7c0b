// Watches rectangles of the X screen and says how many bright pixels each
// holds, so a test can tell what the user sees on the real display.
//   brimlet_screen_probe INTERVAL_MS X Y W H [X Y W H ...]
// Prints "ready", then every INTERVAL_MS one line: the elapsed time in ms
// and the count of bright pixels in each rectangle.
//   brimlet_screen_probe --locate R G B X Y W H
// Prints "at CX CY N": the centre of the N pixels of that hue in the
// rectangle (N 0: none), in screen coordinates, and exits.
//   brimlet_screen_probe --save X Y W H FILE
// Saves what the screen shows in the rectangle as a PNG and exits.
#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 8 && args.at(0) == QLatin1String("--locate")) {
        const QColor want(args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt());
        const QRect r(args.at(4).toInt(), args.at(5).toInt(), args.at(6).toInt(), args.at(7).toInt());
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage image = screen ? screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage() : QImage();
        qint64 sx = 0;
        qint64 sy = 0;
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                // The hue, not the exact value: thin glyph strokes are
                // blended with the black around them.
                const QColor c(p);
                if (c.value() > 60 && c.hsvSaturation() > 80 && qAbs(c.hsvHue() - want.hsvHue()) < 20) {
                    sx += x;
                    sy += y;
                    ++n;
                }
            }
        }
        std::printf("at %d %d %d\n", n ? r.x() + int(sx / n) : -1, n ? r.y() + int(sy / n) : -1, n);
        return 0;
    }
    if (args.size() == 6 && args.at(0) == QLatin1String("--save")) {
        QScreen *screen = QGuiApplication::primaryScreen();
        const QImage image = screen
            ? screen->grabWindow(0, args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt())
                  .toImage()
            : QImage();
        return !image.isNull() && image.save(args.at(5), "PNG") ? 0 : 1;
    }
    if (args.size() < 5 || (args.size() - 1) % 4 != 0) {
        std::fprintf(stderr, "usage: brimlet_screen_probe INTERVAL_MS X Y W H [X Y W H ...]\n");
        return 2;
    }
    const int interval = args.at(0).toInt();
    QList<QRect> rects;
    for (int i = 1; i + 3 < args.size(); i += 4)
        rects.append(QRect(args.at(i).toInt(), args.at(i + 1).toInt(), args.at(i + 2).toInt(), args.at(i + 3).toInt()));

    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        QString line = QString::number(clock.elapsed());
        for (const QRect &r : std::as_const(rects)) {
            // Window 0: the root window, in the virtual desktop's coordinates.
            const QImage image = screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
            int bright = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    if (qRed(p) > 160 || qGreen(p) > 160 || qBlue(p) > 160)
                        ++bright;
                }
            }
            line += QLatin1Char(' ') + QString::number(bright);
        }
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    });
    timer.start(interval);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
