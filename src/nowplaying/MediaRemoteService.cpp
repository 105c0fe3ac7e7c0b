/*
 * Constructs the service, passing the parent on to QObject.
 */
#include "MediaRemoteService.h"

MediaRemoteService::MediaRemoteService(QObject *parent)
    : QObject(parent)
{
}
