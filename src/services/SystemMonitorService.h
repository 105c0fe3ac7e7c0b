#pragma once

#include <QObject>

// Processor, memory, disk, network and output-volume readings.
class SystemMonitorService : public QObject
{
    Q_OBJECT
public:
    explicit SystemMonitorService(QObject *parent = nullptr);
};
