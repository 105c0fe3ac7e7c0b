#include "SystemMonitorService.h"

SystemMonitorService::SystemMonitorService(QObject *parent)
    : QObject(parent)
{
}
