#include "NotchServices.h"

#include "Clock.h"
#include "DBusNotifier.h"
#include "PulseVolumeControl.h"

#include "BluetoothService.h"
#include "BluezBluetoothSource.h"
#include "Clock.h"
#include "DBusNotifier.h"
#include "VdirEventStore.h"
#include "CalendarService.h"
#include "DropActionsService.h"
#include "KdeConnectShare.h"
#include "NowPlayingService.h"
#include "MprisNowPlayingProvider.h"
#include "NotesService.h"
#include "PomodoroService.h"
#include "PopupChoiceMenu.h"
#include "ProcessFetcher.h"
#include "SettingsStore.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "UDisks2Ejector.h"
#include "UpdaterService.h"
#include "WeatherService.h"
#include "XdgApplications.h"

#include <QDBusConnection>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>

// The composition root of the services: each block picks the Linux
// implementation its service runs on.
NotchServices createLinuxServices(SettingsStore &store, QObject *owner)
{
    NotchServices s;
    // Web requests, through the fetch helper beside or below this binary.
    HttpFetcher *network = ProcessFetcher::create(QCoreApplication::applicationDirPath(), owner);

    // 1. Now playing
    {
        // Without a session bus the source logs once and stays empty.
        auto *provider = new MprisNowPlayingProvider(QDBusConnection::sessionBus(), network);
        s.mediaService = new NowPlayingService(provider, network, owner);
    }

    // 2. System monitor: /proc, the home folder, and the sound server for
    // the volume (PULSE_SERVER or libpulse's usual lookup; none is spawned).
    auto *volumeControl = new PulseVolumeControl(QString(), owner);
    s.systemMonitor = new SystemMonitorService(volumeControl, Clock::system(), QStringLiteral("/proc"),
                                               QDir::homePath(), SystemMonitorService::kSampleIntervalMs, owner);

    // 3. Weather over https from the public service
    s.weatherService = new WeatherService(network, WeatherService::defaultBaseUrl(),
                                          WeatherService::kRefreshIntervalMs, WeatherService::kTimeoutMs,
                                          WeatherService::kMaxBodyBytes, owner);

    // 4. Calendar
    // One vdir store for calendars and reminders, shared like one event store.
    auto *eventStore = new VdirEventStore(VdirEventStore::defaultRoot(), owner);
    s.calendarService = new CalendarService(eventStore, Clock::system(), owner);

    // 5. Todo
    s.todoService = new TodoService(store, eventStore, Clock::system(), owner);

    // 6. Notes
    s.notesService = new NotesService(store, owner);

    // 7. Pomodoro. Its notifier is the desktop's notification server on the
    // session bus (notices dropped without one); later blocks share it.
    auto *notifier = new DBusNotifier(QDBusConnection::sessionBus(), owner);
    s.pomodoroService = new PomodoroService(store, notifier, PomodoroService::kTickIntervalMs, owner);

    // 8. Bluetooth
    // With no system bus the source stays empty.
    auto *bluetoothSource = new BluezBluetoothSource(QDBusConnection::systemBus(),
                                                     QStringLiteral("/sys/class/power_supply"), owner);
    s.bluetoothService = new BluetoothService(bluetoothSource, notifier, owner);

    // 9. Drop actions
    {
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        // Without a bus these answer every call with an error, which the
        // actions report as their failure text.
        backends.share = std::make_unique<KdeConnectShare>(QDBusConnection::sessionBus());
        backends.ejector = std::make_unique<UDisks2Ejector>(QDBusConnection::systemBus());
        backends.menu = std::make_unique<PopupChoiceMenu>();
        s.dropService = new DropActionsService(&store, DropActionsSettings::defaultDesktopFolder(), std::move(backends),
                                               owner);
    }

    // 10. Updates: inform-only checks of the feed named at build time.
    s.updaterService = new UpdaterService(store, UpdaterService::buildOptions(), network, owner);

    return s;
}
