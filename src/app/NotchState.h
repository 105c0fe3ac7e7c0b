#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Whether one overlay window is expanded. Only its controller writes it;
// the root view reads it to pick its face.
class NotchState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the window controller")
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)

public:
    using QObject::QObject;
    bool isExpanded() const { return m_isExpanded; }
    // Notifies on every assignment.
    void setIsExpanded(bool expanded)
    {
        m_isExpanded = expanded;
        Q_EMIT isExpandedChanged();
    }

Q_SIGNALS:
    void isExpandedChanged();

private:
    bool m_isExpanded = false;
};
