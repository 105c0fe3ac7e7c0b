#pragma once

class QObject;
class SettingsStore;
class NowPlayingService;
class SystemMonitorService;
class WeatherService;
class CalendarService;
class TodoService;
class NotesService;
class PomodoroService;
class BluetoothService;
class DropActionsService;
class DragSession;
class UpdaterService;

// The ten shared services. The first nine go to every window controller.
// Pointers may be null in tests that need none of them.
struct NotchServices {
    NowPlayingService *mediaService = nullptr;
    SystemMonitorService *systemMonitor = nullptr;
    WeatherService *weatherService = nullptr;
    CalendarService *calendarService = nullptr;
    TodoService *todoService = nullptr;
    NotesService *notesService = nullptr;
    PomodoroService *pomodoroService = nullptr;
    BluetoothService *bluetoothService = nullptr;
    DropActionsService *dropService = nullptr;
    UpdaterService *updaterService = nullptr;
    // Not a service: the drag the windows share, owned by NotchManager
    // beside them (createLinuxServices leaves it null).
    DragSession *dragSession = nullptr;
};

// Builds the Linux implementations and the services over them, in their
// fixed order, all owned by `owner`.
NotchServices createLinuxServices(SettingsStore &store, QObject *owner);
