#include "TodoService.h"

TodoService::TodoService(QObject *parent)
    : QObject(parent)
{
}

void TodoService::requestAccess()
{
}
