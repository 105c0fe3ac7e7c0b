#include "NotchServices.h"

#include "BluetoothService.h"
#include "BluezBluetoothSource.h"
#include "Clock.h"
#include "DBusNotifier.h"
#include "VdirEventStore.h"
#include "CalendarService.h"
#include "DropActionsService.h"
#include "MediaRemoteService.h"
#include "NotesService.h"
#include "PomodoroService.h"
#include "SettingsStore.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "UpdaterService.h"
#include "WeatherService.h"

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
    // One vdir store for calendars and reminders, shared like one event store.
    auto *eventStore = new VdirEventStore(VdirEventStore::defaultRoot(), owner);
    s.calendarService = new CalendarService(eventStore, Clock::system(), owner);

    // 5. Todo
    s.todoService = new TodoService(store, eventStore, Clock::system(), owner);

    // 6. Notes
    s.notesService = new NotesService(owner);

    // 7. Pomodoro
    s.pomodoroService = new PomodoroService(owner);

    // 8. Bluetooth
    // With no system bus the source stays empty.
    auto *bluetoothSource = new BluezBluetoothSource(QDBusConnection::systemBus(),
                                                     QStringLiteral("/sys/class/power_supply"), owner);
    auto *bluetoothNotifier = new DBusNotifier(QDBusConnection::sessionBus(), owner);
    s.bluetoothService = new BluetoothService(bluetoothSource, bluetoothNotifier, owner);

    // 9. Drop actions
    s.dropService = new DropActionsService(owner);

    // 10. Updates
    s.updaterService = new UpdaterService(owner);

    return s;
}
