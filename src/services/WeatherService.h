#pragma once

#include <QObject>

// Current weather for the caller's location from a public web service.
class WeatherService : public QObject
{
    Q_OBJECT
public:
    explicit WeatherService(QObject *parent = nullptr);
};
