#include "NotchServices.h"

#include "BluetoothService.h"
#include "CalendarService.h"
#include "DropActionsService.h"
#include "KdeConnectShare.h"
#include "MediaRemoteService.h"
#include "NotesService.h"
#include "PomodoroService.h"
#include "PopupChoiceMenu.h"
#include "SettingsStore.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "UDisks2Ejector.h"
#include "UpdaterService.h"
#include "WeatherService.h"
#include "XdgApplications.h"

#include <QDBusConnection>

// The composition root of the services: each block picks the Linux
// implementation its service runs on.
NotchServices createLinuxServices(SettingsStore &store, QObject *owner)
{
    Q_UNUSED(store);
    NotchServices s;

    // 1. Now playing
    s.mediaService = new MediaRemoteService(owner);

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
    {
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        // Without a bus these answer every call with an error, which the
        // actions report as their failure text.
        backends.share = std::make_unique<KdeConnectShare>(QDBusConnection::sessionBus());
        backends.ejector = std::make_unique<UDisks2Ejector>(QDBusConnection::systemBus());
        backends.menu = std::make_unique<PopupChoiceMenu>();
        s.dropService = new DropActionsService(&store, DropActionsService::defaultDesktopFolder(), std::move(backends),
                                               owner);
    }

    // 10. Updates
    s.updaterService = new UpdaterService(owner);

    return s;
}
