#pragma once

#include <QObject>

// Stored notes, loaded once.
class NotesService : public QObject
{
    Q_OBJECT
public:
    explicit NotesService(QObject *parent = nullptr);
};
