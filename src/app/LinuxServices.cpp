#include "NotchServices.h"

#include "BluetoothService.h"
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

NotchServices createLinuxServices(SettingsStore &store, QObject *owner)
{
    Q_UNUSED(store);
    NotchServices s;
    s.mediaService = new MediaRemoteService(owner);
    s.systemMonitor = new SystemMonitorService(owner);
    s.weatherService = new WeatherService(owner);
    s.calendarService = new CalendarService(owner);
    s.todoService = new TodoService(owner);
    s.notesService = new NotesService(owner);
    s.pomodoroService = new PomodoroService(owner);
    s.bluetoothService = new BluetoothService(owner);
    s.dropService = new DropActionsService(owner);
    s.updaterService = new UpdaterService(owner);
    return s;
}
