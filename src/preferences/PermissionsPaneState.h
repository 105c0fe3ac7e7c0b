#pragma once

#include "PreferencesContext.h"
#include "SettingsLauncher.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

// What the Permissions pane shows per row: whether Brimlet can use the
// calendar folders, the task lists, Bluetooth and the notification
// server right now. It only reads; it never asks for anything.
class PermissionsPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PreferencesContext *context READ context WRITE setContext NOTIFY contextChanged)
    // One map per row: icon, title, detail, status, badge, canOpenSettings.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    enum class PermStatus { Granted, Denied, NotDetermined };
    Q_ENUM(PermStatus)

    // Rows, in order.
    enum Row { CalendarRow, RemindersRow, BluetoothRow, NotificationsRow, RowCount };

    explicit PermissionsPaneState(QObject *parent = nullptr);

    PreferencesContext *context() const { return m_context; }
    void setContext(PreferencesContext *context);

    PermStatus status(Row row) const { return m_status[row]; }
    QVariantList rows() const;

    static QString badgeText(PermStatus status);

    // Reads the three services' states now and asks the notification
    // server; its answer lands later.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openSettings(int row);

Q_SIGNALS:
    void contextChanged();
    void rowsChanged();
    // After each read of the services (the notification answer may follow).
    void refreshed();

private:
    void setStatus(Row row, PermStatus status);

    QPointer<PreferencesContext> m_context;
    std::array<PermStatus, RowCount> m_status{PermStatus::NotDetermined, PermStatus::NotDetermined,
                                              PermStatus::NotDetermined, PermStatus::NotDetermined};
    std::array<std::optional<QStringList>, RowCount> m_commands;
};
