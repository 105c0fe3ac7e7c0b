#pragma once

#include <QObject>

// Timed calendar events of the next 24 hours.
class CalendarService : public QObject
{
    Q_OBJECT
public:
    explicit CalendarService(QObject *parent = nullptr);

    // Asked once at the first start.
    void requestAccess();
};
