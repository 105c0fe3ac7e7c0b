#pragma once

#include <QObject>

// The todo list: local items merged with reminders.
class TodoService : public QObject
{
    Q_OBJECT
public:
    explicit TodoService(QObject *parent = nullptr);

    // Asked once at the first start.
    void requestAccess();
};
