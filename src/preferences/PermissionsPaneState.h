#pragma once

#include "PermissionProbes.h"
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
// server, asked afresh each time the pane is shown, and what the user can
// do where it cannot. It never asks the user for anything.
class PermissionsPaneState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PreferencesContext *context READ context WRITE setContext NOTIFY contextChanged)
    // One map per row: icon, title, detail, status, badge, hint, actionText
    // (empty: no button).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY contextChanged)

public:
    enum class PermStatus { Granted, Denied, NotDetermined, Checking };
    Q_ENUM(PermStatus)

    // Rows, in order.
    enum Row { CalendarRow, RemindersRow, BluetoothRow, NotificationsRow, RowCount };

    using Finding = PermissionProbes::Finding;

    explicit PermissionsPaneState(QObject *parent = nullptr);

    PreferencesContext *context() const { return m_context; }
    void setContext(PreferencesContext *context);

    PermStatus status(Row row) const { return m_status[row]; }
    QVariantList rows() const;
    QString footer() const;

    static QString badgeText(PermStatus status);
    static PermStatus statusFor(Finding finding);
    // What the user can do about a row's finding; `folder` as shown.
    static QString hint(Row row, Finding finding, const QString &folder);

    // Asks every source again; each row shows "Checking…" until its answer.
    Q_INVOKABLE void refresh();
    // The row's button: creates the calendars folder or opens the
    // desktop's settings page.
    Q_INVOKABLE void act(int row);

Q_SIGNALS:
    void contextChanged();
    void rowsChanged();

private:
    enum class Action { None, CreateFolder, OpenSettings };
    Action action(Row row) const;
    void probeFolders(bool create);
    // Marks `row` as being checked; the answer it returns lands in `row`
    // unless the row is probed again first.
    PermissionProbes::Answer startProbe(Row row);
    void answer(Row row, Finding finding);

    QPointer<PreferencesContext> m_context;
    std::array<PermStatus, RowCount> m_status{PermStatus::NotDetermined, PermStatus::NotDetermined,
                                              PermStatus::NotDetermined, PermStatus::NotDetermined};
    std::array<std::optional<Finding>, RowCount> m_finding;
    std::array<std::optional<QStringList>, RowCount> m_commands;
    // Per row: answers to an earlier probe are dropped.
    std::array<int, RowCount> m_generation{};
};
