/*
 * Builds the Preferences process: the settings store, the services, a manager that makes no
 * windows, and the window that edits through it. Changes the watcher sees in the settings go to
 * the manager and both services. Commands come in as lines on standard input, where "show" brings
 * the window forward and end of input quits. Closing the window writes its frame and section to
 * standard output and then quits.
 */
#include "PreferencesSession.h"

#include "Log.h"
#include "ProcessFetcher.h"
#include "SettingsLauncher.h"
#include "VdirEventStore.h"
#include "XdgAutostart.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// The windows are the resident Brimlet's; this manager only edits settings.
class NoWindows final : public NotchWindowControllerFactory
{
public:
    std::unique_ptr<OverlayController> create(QScreen *, const NotchWindowConfig &, const NotchServices &) override
    {
        return nullptr;
    }
};

class NoScreens final : public ScreenList
{
public:
    QList<QScreen *> screens() const override { return {}; }
};

UpdaterService::Options updaterOptions()
{
    UpdaterService::Options o = UpdaterService::buildOptions();
    // Brimlet runs the automatic checks; here only the user's own.
    o.automaticChecks = false;
    return o;
}

NotchServices serviceTable(DropActionsService *dropActions, UpdaterService *updater)
{
    // The pointers are borrowed. The session declares both services before the manager, so they
    // outlive it.
    NotchServices s;
    s.dropService = dropActions;
    s.updaterService = updater;
    return s;
}

// A report line is one word per field, so a title must not break it.
QByteArray closedReport(const QRect &frame, const QString &section)
{
    QString title = section;
    title.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A window at 100, 80 showing General gives "closed 100 80 820 740 General". The title comes
    // last and may contain a space, as "Drop Actions" does.
    return QStringLiteral("closed %1 %2 %3 %4 %5\n")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height())
        .arg(title)
        .toUtf8();
}
} // namespace

// Members are built in the order the header declares them, and that order matters: the store comes
// before everything that takes it, and the manager before the window. Destruction runs in reverse,
// so the window goes while the manager still exists.
PreferencesSession::PreferencesSession(const QString &section, const QRect &frame)
    : m_sessionBus(QDBusConnection::sessionBus())
    , m_systemBus(QDBusConnection::systemBus())
    , m_desktopAppearance(m_sessionBus)
    , m_store(SettingsStore::defaultPath())
    , m_watcher(m_store)
    , m_network(ProcessFetcher::create(QCoreApplication::applicationDirPath(), nullptr))
    , m_dropActions(&m_store, DropActionsSettings::defaultDesktopFolder(), DropActionBackends{})
    , m_updater(m_store, updaterOptions(), m_network.get())
    , m_noWindows(std::make_unique<NoWindows>())
    , m_noScreens(std::make_unique<NoScreens>())
    , m_manager(m_store, serviceTable(&m_dropActions, &m_updater), *m_noWindows, *m_noScreens)
    , m_window(&m_manager, platform(), section)
    , m_frame(frame)
    , m_commands(STDIN_FILENO, QSocketNotifier::Read)
{
    m_appearance.followDesktop(&m_desktopAppearance);
    m_desktopAppearance.start();
    QObject::connect(&m_watcher, &SettingsWatcher::changed, &m_manager, [this](const QStringList &keys) {
        m_manager.followStore(keys);
        m_dropActions.settings()->followStore(keys);
        m_updater.followStore(keys);
    });
    QObject::connect(&m_window, &PreferencesWindow::closed, &m_window, [this] {
        // pos() includes the window frame and size() does not, which matches the move() and
        // resize() in start().
        const QByteArray report = closedReport(QRect(m_window.pos(), m_window.size()), m_window.selection());
        std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
        // Output to a pipe is buffered, so the report is pushed out before quitting.
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    QObject::connect(&m_commands, &QSocketNotifier::activated, &m_window, [this] { readCommands(); });
}

PreferencesSession::~PreferencesSession() = default;

// Called while the session is still being constructed, so it may use only members declared before
// the window, such as the two buses.
PreferencesContext::Platform PreferencesSession::platform() const
{
    PreferencesContext::Platform p;
    p.loginItem = std::make_unique<XdgAutostart>();
    p.notificationBus = m_sessionBus;
    p.bluetoothBus = m_systemBus;
    p.calendarRoot = VdirEventStore::defaultRoot();
    // Looked up once here, while settingsCommand searches again on each call.
    p.settingsToolName = SettingsLauncher::toolName();
    p.chooseFolder = [] {
        return QFileDialog::getExistingDirectory(nullptr, QString(), QString(), QFileDialog::ShowDirsOnly);
    };
    p.settingsCommand = [](SettingsLauncher::Page page) { return SettingsLauncher::command(page); };
    p.openSettings = [](const QStringList &command) { SettingsLauncher::open(command); };
    return p;
}

void PreferencesSession::start()
{
    if (m_frame.isValid()) {
        m_window.resize(m_frame.size());
        m_window.move(m_frame.topLeft());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Without a valid saved frame the window keeps its own size and is centred: 820 × 740 on a
        // free area of 1920 × 1080 at the origin lands at 550, 170.
        QRect frame(QPoint(), m_window.size());
        frame.moveCenter(screen->availableGeometry().center());
        m_window.move(frame.topLeft());
    }
    comeForward();
}

void PreferencesSession::comeForward()
{
    // show() changes nothing for a window already visible, so raising and activating it are what
    // answer a repeated "show".
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void PreferencesSession::readCommands()
{
    char buffer[256];
    // One read per activation: remaining data fires the notifier again, while a second read here
    // could block.
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero is end of input, which stays readable, so the notifier is switched off to keep it from
    // firing again. Other read errors end the process the same way.
    if (n <= 0) {
        // Brimlet has gone (or closed the pipe to say so).
        m_commands.setEnabled(false);
        QCoreApplication::quit();
        return;
    }
    m_pending.append(buffer, n);
    qsizetype end;
    // Input may be cut anywhere: "sh" waits in m_pending until "ow" and a newline complete it.
    // Several lines in one read are handled in turn, and unknown ones are dropped.
    while ((end = m_pending.indexOf('\n')) >= 0) {
        if (m_pending.left(end) == "show")
            comeForward();
        m_pending.remove(0, end + 1);
    }
    // Only an unfinished line is left by now; dropping an overlong one keeps the buffer from
    // growing without limit.
    if (m_pending.size() > 256)
        m_pending.clear();
}
