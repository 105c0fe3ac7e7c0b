#pragma once

#include "NotchServices.h"
#include "NotchWidgetType.h"

#include <QList>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QScreen;

// The values one overlay window is built with; it never follows later changes.
struct NotchWindowConfig {
    double notchWidth = 200;
    double notchHeight = 36;
    double cornerRadius = 10;
    double expandedTopPadding = 20;
    // Far left, left, center, right, far right.
    std::array<NotchWidgetType, 5> widgets{};
    std::array<double, 5> zoneWidths{1.0, 1.0, 1.0, 1.0, 1.0};
    // Shown for its 3 s as the window opens (a change in the number of
    // screens that caused this rebuild); empty for none.
    QString startNotice;
};

// One live overlay window with its controller.
class OverlayController
{
public:
    virtual ~OverlayController() = default;
    // Closes the window and removes its global input registrations.
    virtual void close() = 0;
};

// Creates the controller (and so the window) for one screen; null when no
// window can be built there.
class NotchWindowControllerFactory
{
public:
    virtual ~NotchWindowControllerFactory() = default;
    virtual std::unique_ptr<OverlayController> create(QScreen *screen, const NotchWindowConfig &config,
                                                      const NotchServices &services) = 0;
};

// The connected screens in the order the system lists them. Fakes may list
// null screens.
class ScreenList : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<QScreen *> screens() const = 0;

Q_SIGNALS:
    // Added, removed or reconfigured screens.
    void screensChanged();
};
