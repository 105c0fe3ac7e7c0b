#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The symbol font for the interactive zone views: its family, loaded once,
// and the glyph text of a symbol name.
class ZoneSymbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
public:
    explicit ZoneSymbols(QObject *parent = nullptr);

    QString family() const;
    Q_INVOKABLE QString glyph(const QString &symbolName) const;
};
