#include "PomodoroService.h"

PomodoroService::PomodoroService(QObject *parent)
    : QObject(parent)
{
}
