#pragma once

#include <QObject>

// What the current media player is playing, and commands to it.
class MediaRemoteService : public QObject
{
    Q_OBJECT
public:
    explicit MediaRemoteService(QObject *parent = nullptr);
};
