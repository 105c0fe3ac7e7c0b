#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class Clock;

// A widget's own date: the time of its creation, replaced at each firing
// of its repeating timer. It runs only while the widget that holds it
// exists.
class WidgetClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    // Milliseconds between firings.
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ running NOTIFY intervalChanged)
public:
    explicit WidgetClock(QObject *parent = nullptr);

    QDateTime now() const { return m_now; }
    void setNow(const QDateTime &now);
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    bool running() const { return m_timer.isActive(); }

    // The clock firings read; the system's by default.
    void setClock(const Clock *clock);

public Q_SLOTS:
    void fire();

Q_SIGNALS:
    void nowChanged();
    void intervalChanged();

private:
    const Clock *m_clock;
    QDateTime m_now;
    QTimer m_timer;
};
