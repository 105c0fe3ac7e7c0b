#include "WeatherService.h"

WeatherService::WeatherService(QObject *parent)
    : QObject(parent)
{
}
