#pragma once

// QML names for the objects the panes read through their context; only C++
// makes them.
#include "NotchManager.h"
#include "UpdaterService.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

struct NotchManagerForeign {
    Q_GADGET
    QML_FOREIGN(NotchManager)
    QML_NAMED_ELEMENT(NotchManager)
    QML_UNCREATABLE("Shared by the application")
};

struct UpdaterServiceForeign {
    Q_GADGET
    QML_FOREIGN(UpdaterService)
    QML_NAMED_ELEMENT(UpdaterService)
    QML_UNCREATABLE("Shared by the application")
};
