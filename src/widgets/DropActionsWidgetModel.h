#pragma once

#include "DropActionsService.h"
#include "ValueListModel.h"

#include <QColor>

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// One action's tile.
struct ActionTile {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QColor tint MEMBER tint)
public:
    QString title;
    QString symbol;
    QColor tint;
    bool operator==(const ActionTile &) const = default;
};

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
    // The tiles in the user's order (duplicates kept).
    Q_PROPERTY(ValueListModelBase *tiles READ tileModel CONSTANT)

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
    const ValueListModel<ActionTile> &tiles() const { return m_tiles; }
    ValueListModelBase *tileModel() { return &m_tiles; }

    // How many adaptive columns fit into `width`; always at least one.
    Q_INVOKABLE static int columnsFor(double width, double minimum = kMinColumnWidth, double spacing = kColumnSpacing);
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
    QList<DropActionID> actions() const
    {
        return m_service ? m_service->settings()->enabledActions() : QList<DropActionID>();
    }

    void update();

    QPointer<DropActionsService> m_service;
    ValueListModel<ActionTile> m_tiles;
};
