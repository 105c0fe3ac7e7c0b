#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class DropActionsService;

// The Drop Actions pane's switches: on appends the action to the enabled
// list, off removes every occurrence, the rest keep their order.
class DropActionsPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *service READ service WRITE setService NOTIFY serviceChanged)
    // Every action's raw string, in declaration order.
    Q_PROPERTY(QStringList actions READ actions CONSTANT)
    // One Boolean per entry of `actions`.
    Q_PROPERTY(QVariantList enabledFlags READ enabledFlags NOTIFY enabledFlagsChanged)
    Q_PROPERTY(QStringList formatLabels READ formatLabels CONSTANT)
    Q_PROPERTY(QStringList formatValues READ formatValues CONSTANT)

public:
    explicit DropActionsPaneState(QObject *parent = nullptr);

    QObject *service() const;
    void setService(QObject *service);

    QStringList actions() const;
    QVariantList enabledFlags() const;
    QStringList formatLabels() const;
    QStringList formatValues() const;

    Q_INVOKABLE void setActionEnabled(const QString &raw, bool on);
    Q_INVOKABLE static QString title(const QString &raw);
    Q_INVOKABLE static QString icon(const QString &raw);
    Q_INVOKABLE static QString folderName(const QString &path);

Q_SIGNALS:
    void serviceChanged();
    void enabledFlagsChanged();

private:
    QPointer<DropActionsService> m_service;
};
