#pragma once

#include "DropActionsService.h"
#include "DropActionsSettings.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// What the drop-row views read besides the service: each action's title,
// glyph and tint by raw string, the tile geometry and the caption.
class DropActionsUi : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)

public:
    explicit DropActionsUi(QObject *parent = nullptr);
    static DropActionsUi *create(QQmlEngine *, QJSEngine *);

    QString iconFontFamily() const;

    Q_INVOKABLE QString title(const QString &raw) const;
    // Text that the icon font draws as the action's symbol.
    Q_INVOKABLE QString glyph(const QString &raw) const;
    Q_INVOKABLE QColor tint(const QString &raw) const;
    Q_INVOKABLE double tileX(int index, int count, double width) const;
    Q_INVOKABLE double tileWidth(int count, double width) const;
    // The last status, else the prompt with the number of dragged files.
    Q_INVOKABLE QString caption(const QString &lastStatus, int fileCount) const;
};

// The shared drop actions and their settings, typed in QML; only C++
// makes them.
struct DropActionsServiceForeign {
    Q_GADGET
    QML_FOREIGN(DropActionsService)
    QML_NAMED_ELEMENT(DropActionsService)
    QML_UNCREATABLE("Shared by the application")
};

struct DropActionsSettingsForeign {
    Q_GADGET
    QML_FOREIGN(DropActionsSettings)
    QML_NAMED_ELEMENT(DropActionsSettings)
    QML_UNCREATABLE("Owned by the drop actions")
};
