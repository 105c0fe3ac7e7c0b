#pragma once

#include "DropActionsService.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The drop-actions zone: a display of the enabled actions as tiles.
class DropActionsWidgetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The shared DropActionsService (null: no actions).
    Q_PROPERTY(DropActionsService *service READ service WRITE setService NOTIFY serviceChanged)
    // "N enabled", also for none.
    Q_PROPERTY(QString countText READ countText NOTIFY actionsChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY actionsChanged)
    // Maps of title, symbol and tint, in the user's order (duplicates kept).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY actionsChanged)

public:
    // The grid's adaptive column: at least this wide, this far apart.
    static constexpr double kMinColumnWidth = 28;
    static constexpr double kColumnSpacing = 6;
    static constexpr double kRowSpacing = 5;

    explicit DropActionsWidgetModel(QObject *parent = nullptr);

    DropActionsService *service() const { return m_service; }
    void setService(DropActionsService *service);

    QString countText() const;
    bool isEmpty() const { return actions().isEmpty(); }
    QVariantList tiles() const;
    // The first `count` of them.
    Q_INVOKABLE QVariantList firstTiles(int count) const { return tiles().mid(0, std::max(count, 0)); }

    // How many adaptive columns fit into `width`; always at least one.
    Q_INVOKABLE static int columnsFor(double width, double minimum = kMinColumnWidth,
                                      double spacing = kColumnSpacing);
    // The width of each of those columns.
    Q_INVOKABLE static double columnWidthFor(double width, double minimum = kMinColumnWidth,
                                             double spacing = kColumnSpacing);
    // How many rows of tiles `rowHeight` high, `spacing` apart, fit into
    // `height`; none when not even one does.
    Q_INVOKABLE static int rowsFor(double height, double rowHeight, double spacing = kRowSpacing);
    // Of `count` tiles in a grid of `capacity` places, how many show: all
    // when they fit, else one place fewer, which the "+N" tile takes.
    Q_INVOKABLE static int shownTiles(int count, int capacity);

Q_SIGNALS:
    void serviceChanged();
    void actionsChanged();

private:
    QList<DropActionID> actions() const { return m_service ? m_service->settings()->enabledActions() : QList<DropActionID>(); }

    QPointer<DropActionsService> m_service;
};
