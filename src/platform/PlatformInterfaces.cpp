/*
 * Anchors the virtual destructors of three small platform interfaces together.
 */
#include "ApplicationCatalog.h"
#include "DeviceShare.h"
#include "VolumeEjector.h"

ApplicationCatalog::~ApplicationCatalog() = default;
DeviceShare::~DeviceShare() = default;
VolumeEjector::~VolumeEjector() = default;
