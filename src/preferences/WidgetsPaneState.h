#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "NotchManager.h"

// The Widgets pane's edits of the five zones: drops of widget kinds as
// plain text, clearing, and the zone widths.
class WidgetsPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(NotchManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    // "Far Left" … "Far Right".
    Q_PROPERTY(QStringList zoneCaptions READ zoneCaptions CONSTANT)
    // Manager property names per zone, in the captions' order.
    Q_PROPERTY(QStringList widgetProperties READ widgetProperties CONSTANT)
    Q_PROPERTY(QStringList widthProperties READ widthProperties CONSTANT)
    // Every kind but none, in declaration order.
    Q_PROPERTY(QStringList paletteKinds READ paletteKinds CONSTANT)

public:
    explicit WidgetsPaneState(QObject *parent = nullptr);

    NotchManager *manager() const { return m_manager; }
    void setManager(NotchManager *manager);

    QStringList zoneCaptions() const;
    QStringList widgetProperties() const;
    QStringList widthProperties() const;
    QStringList paletteKinds() const;

    // A drop of `text` on a zone. The drop counts as accepted whatever it
    // holds; exactly a kind's raw string sets the zone, on the next turn
    // of the event loop. Anything else changes nothing.
    Q_INVOKABLE void dropText(int zone, const QVariant &text);
    Q_INVOKABLE void clearZone(int zone);
    // 1.0 to every zone width, far left first, each through its setter.
    Q_INVOKABLE void resetZoneWidths();
    // A slider position, snapped to the slider's grid.
    Q_INVOKABLE void setZoneWidth(int zone, double value);
    Q_INVOKABLE QString zoneKind(int zone) const;

    Q_INVOKABLE static QString formatWeight(double v);
    Q_INVOKABLE static QString displayName(const QString &raw);
    Q_INVOKABLE static QString icon(const QString &raw);

Q_SIGNALS:
    void managerChanged();

private:
    QPointer<NotchManager> m_manager;
};
