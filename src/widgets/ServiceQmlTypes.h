#pragma once

// QML names for the shared services the widget views read. The services
// stay plain QtCore classes; only C++ makes them.
#include "BluetoothService.h"
#include "CalendarService.h"
#include "NotesService.h"
#include "PomodoroService.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "WeatherService.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct SystemMonitorServiceForeign {
    Q_GADGET
    QML_FOREIGN(SystemMonitorService)
    QML_NAMED_ELEMENT(SystemMonitorService)
    QML_UNCREATABLE("Shared by the application")
};

struct WeatherServiceForeign {
    Q_GADGET
    QML_FOREIGN(WeatherService)
    QML_NAMED_ELEMENT(WeatherService)
    QML_UNCREATABLE("Shared by the application")
};

struct CalendarServiceForeign {
    Q_GADGET
    QML_FOREIGN(CalendarService)
    QML_NAMED_ELEMENT(CalendarService)
    QML_UNCREATABLE("Shared by the application")
};

struct TodoServiceForeign {
    Q_GADGET
    QML_FOREIGN(TodoService)
    QML_NAMED_ELEMENT(TodoService)
    QML_UNCREATABLE("Shared by the application")
};

struct NotesServiceForeign {
    Q_GADGET
    QML_FOREIGN(NotesService)
    QML_NAMED_ELEMENT(NotesService)
    QML_UNCREATABLE("Shared by the application")
};

struct PomodoroServiceForeign {
    Q_GADGET
    QML_FOREIGN(PomodoroService)
    QML_NAMED_ELEMENT(PomodoroService)
    QML_UNCREATABLE("Shared by the application")
};

// The phases, for QML to compare a phase with by name.
namespace PomodoroForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(Pomodoro)
QML_NAMED_ELEMENT(Pomodoro)
} // namespace PomodoroForeign

struct BluetoothServiceForeign {
    Q_GADGET
    QML_FOREIGN(BluetoothService)
    QML_NAMED_ELEMENT(BluetoothService)
    QML_UNCREATABLE("Shared by the application")
};
