#include "CalendarService.h"

CalendarService::CalendarService(QObject *parent)
    : QObject(parent)
{
}

void CalendarService::requestAccess()
{
}
