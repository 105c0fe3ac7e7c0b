#pragma once

#include <QObject>

// The pomodoro timer and its phases.
class PomodoroService : public QObject
{
    Q_OBJECT
public:
    explicit PomodoroService(QObject *parent = nullptr);
};
