#pragma once

#include <QObject>

// Inform-only update checks against the release feed.
class UpdaterService : public QObject
{
    Q_OBJECT
public:
    explicit UpdaterService(QObject *parent = nullptr);
};
