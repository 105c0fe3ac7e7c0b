#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "PreferencesContext.h"

#include "DropActionsService.h"

// The Drop Actions pane's switches: on appends the action to the enabled
// list, off removes every occurrence, the rest keep their order.
class DropActionsPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PreferencesContext *context READ context WRITE setContext NOTIFY serviceChanged)
    // The manager's drop service.
    Q_PROPERTY(DropActionsService *service READ service NOTIFY serviceChanged)
    // Every action's raw string, in declaration order.
    Q_PROPERTY(QStringList actions READ actions CONSTANT)
    // One Boolean per entry of `actions`.
    Q_PROPERTY(QVariantList enabledFlags READ enabledFlags NOTIFY enabledFlagsChanged)
    Q_PROPERTY(QStringList formatLabels READ formatLabels CONSTANT)
    Q_PROPERTY(QStringList formatValues READ formatValues CONSTANT)
    // Of the stored format in `formatValues`; -1 when it is none of them.
    Q_PROPERTY(int formatIndex READ formatIndex NOTIFY formatChanged)

public:
    explicit DropActionsPaneState(QObject *parent = nullptr);

    PreferencesContext *context() const { return m_context; }
    void setContext(PreferencesContext *context);
    DropActionsService *service() const { return m_service; }
    DropActionsService *dropService() const { return m_service; }

    QStringList actions() const;
    QVariantList enabledFlags() const;
    QStringList formatLabels() const;
    QStringList formatValues() const;
    int formatIndex() const;

    enum Folder { ShelfFolder, CopyFolder, MoveFolder };
    Q_ENUM(Folder)

    Q_INVOKABLE void setActionEnabled(const QString &raw, bool on);
    // Asks for a folder with the dialog; a cancelled dialog changes nothing.
    Q_INVOKABLE void chooseFolder(Folder folder);
    Q_INVOKABLE void setFolder(Folder folder, const QString &path);
    Q_INVOKABLE void setFormat(const QString &value);
    Q_INVOKABLE static QString title(const QString &raw);
    Q_INVOKABLE static QString icon(const QString &raw);
    Q_INVOKABLE static QString folderName(const QString &path);

Q_SIGNALS:
    void serviceChanged();
    void enabledFlagsChanged();
    void formatChanged();

private:
    QPointer<PreferencesContext> m_context;
    QPointer<DropActionsService> m_service;
};
