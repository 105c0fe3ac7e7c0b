#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Text and number rules the widget views bind to; each rule is a plain
// function here so QML computes nothing itself.
class WidgetFormats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
};
