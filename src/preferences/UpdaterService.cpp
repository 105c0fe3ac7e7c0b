/*
 * Constructs the update service as a plain QObject under its parent.
 */
#include "UpdaterService.h"

UpdaterService::UpdaterService(QObject *parent)
    : QObject(parent)
{
}
