#pragma once

#include "AppAppearance.h"
#include "AppearancePortal.h"
#include "DropActionsService.h"
#include "HttpFetcher.h"
#include "NotchManager.h"
#include "NotchServices.h"
#include "PreferencesWindow.h"
#include "SettingsStore.h"
#include "SettingsWatcher.h"
#include "UpdaterService.h"

#include <QDBusConnection>
#include <QRect>
#include <QSocketNotifier>

#include <memory>

// The Preferences process: the settings the panes edit, the two services
// they show (drop actions, updates), a manager without windows, and the
// window. It follows what the resident Brimlet writes to the same settings
// file, and Brimlet follows what it writes.
class PreferencesSession
{
public:
    // `section` and `frame` are where the last window was closed (empty,
    // null: first opening).
    PreferencesSession(const QString &section, const QRect &frame);
    ~PreferencesSession();
    PreferencesSession(const PreferencesSession &) = delete;
    PreferencesSession &operator=(const PreferencesSession &) = delete;

    // Shows the window and starts listening to Brimlet.
    void start();

private:
    PreferencesContext::Platform platform() const;
    void readCommands();
    void comeForward();

    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;
    AppearancePortal m_desktopAppearance;
    AppAppearance m_appearance;
    SettingsStore m_store;
    SettingsWatcher m_watcher;
    std::unique_ptr<HttpFetcher> m_network;
    DropActionsService m_dropActions;
    UpdaterService m_updater;
    std::unique_ptr<NotchWindowControllerFactory> m_noWindows;
    std::unique_ptr<ScreenList> m_noScreens;
    NotchManager m_manager;
    PreferencesWindow m_window;
    QRect m_frame;
    // Brimlet's commands on standard input.
    QSocketNotifier m_commands;
    QByteArray m_pending;
};
