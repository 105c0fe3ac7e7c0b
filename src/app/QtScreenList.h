#pragma once

#include "NotchWindowControllerFactory.h"

#include <QTimer>

// The screens of the running Qt application. Added, removed and
// reconfigured screens give one screensChanged at the end of the
// event-loop turn, however many signals Qt sent (X11 sends several per
// RandR change).
class QtScreenList : public ScreenList
{
    Q_OBJECT
public:
    explicit QtScreenList(QObject *parent = nullptr);

    QList<QScreen *> screens() const override;

private:
    void watch(QScreen *screen);
    void changed();

    QTimer m_coalesce;
};
