#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A virtual X server for one test: Xvfb for a single monitor, or Xorg with
// the dummy video driver where several RandR outputs are needed (Xvfb's
// --setmonitor gives Qt no extra screen here).
class VirtualDisplay
{
public:
    enum class Kind { Xvfb, XorgDummy };

    explicit VirtualDisplay(Kind kind = Kind::Xvfb, int width = 1920, int height = 1080);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    // ":N"
    QString display() const { return m_display; }
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs a client tool (xdotool, xrandr, ...) on this display; returns its stdout.
    // `ok` is set to whether it exited 0.
    QByteArray run(const QString &program, const QStringList &args, bool *ok = nullptr, int timeoutMs = 10000) const;

    // Runs xdotool with these arguments; returns whether it exited 0.
    bool xdotool(const QStringList &args) const;
    // Moves the pointer by (dx, dy) in `steps` relative moves 20 ms apart, so
    // the server makes raw motion events (a warp makes none).
    bool moveBy(int dx, int dy, int steps) const;
    // Types the text as key presses, 20 ms apart.
    bool type(const QString &text) const;

    // Xorg dummy only: gives output DUMMYn a WxH mode at (x, y).
    bool setMonitor(int output, int width, int height, int x, int y) const;
    // Xorg dummy only: unplugs output DUMMYn.
    bool unplugMonitor(int output) const;

private:
    QProcess m_server;
    QTemporaryDir m_dir;
    QString m_display;
};
