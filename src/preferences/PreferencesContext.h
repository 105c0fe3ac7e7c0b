#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "NotchManager.h"
#include "SettingsLauncher.h"
#include "UpdaterService.h"

#include <functional>
#include <memory>

class DropActionsService;
#include "LoginItem.h"

// What every pane reaches its data and the system through: the manager,
// the login item, the buses and folder the permission probes ask, and the
// folder dialog. One per Preferences window.
class PreferencesContext : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the Preferences window")
    Q_PROPERTY(NotchManager *manager READ manager CONSTANT)
    Q_PROPERTY(UpdaterService *updaterService READ updaterService CONSTANT)
    Q_PROPERTY(QStringList sectionTitles READ sectionTitles CONSTANT)
    Q_PROPERTY(QString symbolFont READ symbolFont CONSTANT)

public:
    // The desktop's own pieces (XDG autostart, the buses, a folder dialog)
    // come from the session.
    struct Platform {
        // Owned by the context; null: no login item to show or change.
        std::unique_ptr<LoginItem> loginItem;
        QDBusConnection notificationBus = QDBusConnection(QString());
        // Where BlueZ is asked for an adapter.
        QDBusConnection bluetoothBus = QDBusConnection(QString());
        // The vdir root the calendar and todo services read; empty: none.
        QString calendarRoot;
        // The desktop's name for its settings tool; empty where none is known.
        QString settingsToolName;
        // How long a permission probe may take before it counts as unanswered.
        int probeTimeoutMs = 3000;
        // Returns the chosen folder, or empty when cancelled.
        std::function<QString()> chooseFolder;
        // The desktop settings command for a page, if a tool for it is known.
        std::function<std::optional<QStringList>(SettingsLauncher::Page)> settingsCommand;
        // Starts such a command.
        std::function<void(const QStringList &)> openSettings;
    };

    PreferencesContext(NotchManager *manager, Platform platform, QObject *parent = nullptr);
    ~PreferencesContext() override;

    NotchManager *manager() const { return m_manager; }
    DropActionsService *dropActions() const;
    UpdaterService *updaterService() const;
    LoginItem *loginItem() const { return m_platform.loginItem.get(); }
    QDBusConnection notificationBus() const { return m_platform.notificationBus; }
    QDBusConnection bluetoothBus() const { return m_platform.bluetoothBus; }
    QString calendarRoot() const { return m_platform.calendarRoot; }
    QString settingsToolName() const { return m_platform.settingsToolName; }
    int probeTimeoutMs() const { return m_platform.probeTimeoutMs; }
    std::optional<QStringList> settingsCommand(SettingsLauncher::Page page) const;
    void openSettings(const QStringList &command) const;
    QStringList sectionTitles() const;
    QString symbolFont() const;

    // Glyph text of a symbol name in the symbol font.
    Q_INVOKABLE QString glyph(const QString &symbolName) const;
    Q_INVOKABLE QString sectionIcon(const QString &title) const;
    // Runs the modal folder dialog; empty when cancelled.
    Q_INVOKABLE QString chooseFolder() const;

Q_SIGNALS:
    // The window has been shown again; panes that read the system re-read it.
    void shown();

private:
    NotchManager *m_manager;
    Platform m_platform;
};
