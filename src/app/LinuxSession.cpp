/*
 * Builds the objects of the running application in one initializer list and connects them by
 * pointer and reference. Two helpers gather the members into the tables that the delegate takes:
 * the services first, then everything else it depends on. The constructor body attaches the
 * desktop's appearance and the settings watcher, and start() then hands control to the delegate.
 * An application object has to exist before construction, because the list asks for its directory.
 */
#include "LinuxSession.h"

#include "Clock.h"
#include "KdeConnectShare.h"
#include "MprisNowPlayingProvider.h"
#include "NotificationServerCheck.h"
#include "PopupChoiceMenu.h"
#include "ProcessFetcher.h"
#include "UDisks2Ejector.h"
#include "XdgApplications.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// The backends are handed over by unique_ptr, so the drop service that receives them becomes their
// owner.
DropActionBackends dropBackends(const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
{
    DropActionBackends backends;
    backends.applications = std::make_unique<XdgApplications>();
    // Without a bus these answer every call with an error, which the
    // actions report as their failure text.
    backends.share = std::make_unique<KdeConnectShare>(sessionBus);
    backends.ejector = std::make_unique<UDisks2Ejector>(systemBus);
    backends.menu = std::make_unique<PopupChoiceMenu>();
    return backends;
}
} // namespace

// The order follows the declarations in the class, not this list. serviceTable() and
// delegateDependencies() run in the middle of it, so the members they read, such as m_services for
// the delegate, must be declared before the member they fill. The fetcher is made without a
// QObject owner because the unique_ptr already owns it.
LinuxSession::LinuxSession()
    : m_sessionBus(QDBusConnection::sessionBus())
    , m_systemBus(QDBusConnection::systemBus())
    , m_desktopAppearance(m_sessionBus)
    , m_store(SettingsStore::defaultPath())
    , m_storeWatcher(m_store)
    , m_views(WidgetViewTable::builtIn())
    , m_network(ProcessFetcher::create(QCoreApplication::applicationDirPath(), nullptr))
    , m_nowPlaying(new MprisNowPlayingProvider(m_sessionBus, m_network.get()), m_network.get())
    , m_volume(QString())
    , m_systemMonitor(&m_volume, Clock::system(), QStringLiteral("/proc"), QDir::homePath(),
                      SystemMonitorService::kSampleIntervalMs)
    , m_weather(m_network.get(), WeatherService::defaultBaseUrl(), WeatherService::kRefreshIntervalMs,
                WeatherService::kTimeoutMs, WeatherService::kMaxBodyBytes)
    , m_events(VdirEventStore::defaultRoot())
    , m_calendar(&m_events, Clock::system())
    , m_todo(m_store, &m_events, Clock::system())
    , m_notes(m_store)
    , m_notifier(m_sessionBus)
    , m_pomodoro(m_store, &m_notifier, PomodoroService::kTickIntervalMs)
    , m_bluetoothSource(m_systemBus, QStringLiteral("/sys/class/power_supply"))
    , m_bluetooth(&m_bluetoothSource, &m_notifier)
    , m_dropActions(&m_store, DropActionsSettings::defaultDesktopFolder(), dropBackends(m_sessionBus, m_systemBus))
    , m_updater(m_store, UpdaterService::buildOptions(), m_network.get())
    , m_services(serviceTable())
    , m_preferences(PreferencesProcess::find(QCoreApplication::applicationDirPath()))
    // Right-clicks arrive only once the delegate exists.
    , m_windows(m_engine, m_views, m_input, [this](const QPoint &pos) { m_delegate.popUpMenu(pos); })
    , m_delegate(delegateDependencies())
{
    // The portal answers from the event loop, after the first window.
    m_appearance.followDesktop(&m_desktopAppearance);
    // Started after the follower is attached, so the first answer has a receiver.
    m_desktopAppearance.start();
    AppAppearance::setFor(m_engine, &m_appearance);
    m_dropActions.removeLeftovers();
    // What the Preferences process (or a hand edit) stores, the panel follows.
    QObject::connect(&m_storeWatcher, &SettingsWatcher::changed, &m_delegate, [this](const QStringList &keys) {
        // The delegate is the connection's context and the first member to be destroyed, so no
        // change reaches these objects during teardown. All three get the whole list of changed
        // keys.
        m_delegate.followStore(keys);
        m_dropActions.settings()->followStore(keys);
        m_updater.followStore(keys);
    });
}

LinuxSession::~LinuxSession() = default;

// Kept apart from the constructor, so that every member exists before the launch sequence calls
// back into the session.
void LinuxSession::start()
{
    m_delegate.applicationDidFinishLaunching();
}

// The table owns nothing: its pointers lead to members and hold only as long as the session. The
// drag session isn't set here, since NotchManager puts in its own.
NotchServices LinuxSession::serviceTable()
{
    NotchServices s;
    s.mediaService = &m_nowPlaying;
    s.systemMonitor = &m_systemMonitor;
    s.weatherService = &m_weather;
    s.calendarService = &m_calendar;
    s.todoService = &m_todo;
    s.notesService = &m_notes;
    s.pomodoroService = &m_pomodoro;
    s.bluetoothService = &m_bluetooth;
    s.dropService = &m_dropActions;
    s.updaterService = &m_updater;
    return s;
}

AppDelegate::Dependencies LinuxSession::delegateDependencies()
{
    AppDelegate::Dependencies deps;
    deps.store = &m_store;
    deps.services = m_services;
    deps.windows = &m_windows;
    deps.screens = &m_screens;
    deps.scheduler = &m_scheduler;
    deps.prompter = &m_prompter;
    deps.loginItem = &m_loginItem;
    // The callbacks capture this and use members declared above the delegate, which are still
    // there while the delegate is destroyed.
    deps.requestNotificationAuthorization = [this] { checkNotificationServer(m_sessionBus); };
    deps.showPreferences = [this] { m_preferences.open(); };
    return deps;
}
