#include "NotchServices.h"

#include "BluetoothService.h"
#include "CalendarService.h"
#include "DropActionsService.h"
#include "MediaRemoteService.h"
#include "MprisNowPlayingProvider.h"
#include "NotesService.h"
#include "PomodoroService.h"
#include "SettingsStore.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "UpdaterService.h"
#include "WeatherService.h"

#include <QDBusConnection>
#include <QNetworkAccessManager>

// The composition root of the services: each block picks the Linux
// implementation its service runs on.
NotchServices createLinuxServices(SettingsStore &store, QObject *owner)
{
    Q_UNUSED(store);
    NotchServices s;

    // 1. Now playing
    {
        // Without a session bus the source logs once and stays empty.
        auto *network = new QNetworkAccessManager(owner);
        auto *provider = new MprisNowPlayingProvider(QDBusConnection::sessionBus(), network);
        s.mediaService = new MediaRemoteService(provider, network, owner);
    }

    // 2. System monitor
    s.systemMonitor = new SystemMonitorService(owner);

    // 3. Weather
    s.weatherService = new WeatherService(owner);

    // 4. Calendar
    s.calendarService = new CalendarService(owner);

    // 5. Todo
    s.todoService = new TodoService(owner);

    // 6. Notes
    s.notesService = new NotesService(owner);

    // 7. Pomodoro
    s.pomodoroService = new PomodoroService(owner);

    // 8. Bluetooth
    s.bluetoothService = new BluetoothService(owner);

    // 9. Drop actions
    s.dropService = new DropActionsService(owner);

    // 10. Updates
    s.updaterService = new UpdaterService(owner);

    return s;
}
