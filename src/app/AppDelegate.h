#pragma once

#include "FirstRunFlow.h"
#include "NotchManager.h"
#include "StatusMenu.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class LoginItem;
class QPoint;
class QSystemTrayIcon;
class SettingsStore;

// Runs the launch sequence and answers the status menu.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // Everything the delegate reaches the system through, owned by the
    // caller, who keeps it beyond the delegate.
    struct Dependencies {
        SettingsStore *store = nullptr;
        NotchServices services;
        NotchWindowControllerFactory *windows = nullptr;
        ScreenList *screens = nullptr;
        Scheduler *scheduler = nullptr;
        LoginItemPrompter *prompter = nullptr;
        LoginItem *loginItem = nullptr;
        // The notification-server check of the first start.
        std::function<void()> requestNotificationAuthorization;
        // Shows the Preferences window (started, or brought forward).
        std::function<void()> showPreferences;
        // Tests run without a tray icon.
        bool useStatusItem = true;
    };

    explicit AppDelegate(Dependencies deps, QObject *parent = nullptr);
    ~AppDelegate() override;

    NotchManager *notchManager() const { return m_notchManager.get(); }
    QSystemTrayIcon *statusItem() const { return m_statusItem.get(); }
    // The current status menu (replaced by each rebuild), built the first
    // time anything needs it.
    QMenu *menu();

    // Pops the status menu up at a point on screen; the overlay calls it on
    // a right-click, for sessions without a tray.
    void popUpMenu(const QPoint &globalPos);

public Q_SLOTS:
    void applicationDidFinishLaunching();
    void toggleNotch();
    void switchProfile(int tag);
    void openPreferences();
    void quitApp();
    void screensDidChange();
    // Settings another process (Preferences) stored under `keys`.
    void followStore(const QStringList &keys);

private:
    void setUpStatusItem();
    void rebuildMenu();
    QMenu *buildMenu();
    void onMenuCommand(StatusMenu::Command command, int tag);
    void requestPermissions();

    // Declared in the order they must be torn down in reverse.
    Dependencies m_deps;
    std::unique_ptr<NotchManager> m_notchManager;
    std::unique_ptr<FirstRunFlow> m_firstRun;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    QPointer<QMenu> m_menu;
};
