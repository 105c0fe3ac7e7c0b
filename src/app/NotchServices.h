#pragma once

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
    // beside them (the session leaves it null).
    DragSession *dragSession = nullptr;
};
