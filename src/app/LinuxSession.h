#pragma once

#include "AppAppearance.h"
#include "AppDelegate.h"
#include "AppearancePortal.h"
#include "BluetoothService.h"
#include "BluezBluetoothSource.h"
#include "CalendarService.h"
#include "DBusNotifier.h"
#include "DesktopInput.h"
#include "DropActionsService.h"
#include "FirstRunFlow.h"
#include "HttpFetcher.h"
#include "NotchServices.h"
#include "NotesService.h"
#include "NowPlayingService.h"
#include "PomodoroService.h"
#include "PreferencesProcess.h"
#include "PulseVolumeControl.h"
#include "QtScreenList.h"
#include "QuickNotchWindowControllerFactory.h"
#include "Scheduler.h"
#include "SettingsStore.h"
#include "SettingsWatcher.h"
#include "SystemMonitorService.h"
#include "TodoService.h"
#include "UpdaterService.h"
#include "VdirEventStore.h"
#include "WeatherService.h"
#include "WidgetViewTable.h"
#include "XdgAutostart.h"

#include <QDBusConnection>
#include <QQmlEngine>

#include <memory>

// Brimlet on a Linux desktop: every object the running application is made
// of, each picking the Linux implementation it runs on. Members are built
// in the order they are declared and torn down in reverse, so whatever an
// object refers to is declared above it. Made once this process is the one
// instance, after the application object.
class LinuxSession
{
public:
    LinuxSession();
    ~LinuxSession();
    LinuxSession(const LinuxSession &) = delete;
    LinuxSession &operator=(const LinuxSession &) = delete;

    // The launch sequence: the windows, the tray menu, the first-run flow.
    void start();

    AppDelegate &delegate() { return m_delegate; }

private:
    NotchServices serviceTable();
    AppDelegate::Dependencies delegateDependencies();

    // Without a session bus the sources log once and stay empty; without a
    // system bus Bluetooth stays empty and ejecting fails with its text.
    QDBusConnection m_sessionBus;
    QDBusConnection m_systemBus;

    // Qt 6.4 does not follow the desktop's light or dark preference itself.
    AppearancePortal m_desktopAppearance;
    AppAppearance m_appearance;

    SettingsStore m_store;
    SettingsWatcher m_storeWatcher;
    DesktopInput m_input;
    WidgetViewTable m_views;
    // The overlay windows' views; the Preferences window has its own.
    QQmlEngine m_engine;
    // Web requests, through the fetch helper beside or below this binary.
    std::unique_ptr<HttpFetcher> m_network;

    // Owns its MPRIS source, whose pending answers call back into it.
    NowPlayingService m_nowPlaying;
    // The sound server of PULSE_SERVER or libpulse's usual lookup; none is spawned.
    PulseVolumeControl m_volume;
    SystemMonitorService m_systemMonitor;
    WeatherService m_weather;
    // One vdir store for calendars and reminders; it outlives both.
    VdirEventStore m_events;
    CalendarService m_calendar;
    TodoService m_todo;
    NotesService m_notes;
    // The desktop's notification server (notices dropped without one).
    DBusNotifier m_notifier;
    PomodoroService m_pomodoro;
    BluezBluetoothSource m_bluetoothSource;
    BluetoothService m_bluetooth;
    // Owns its backends: applications, device share, ejector, choice menu.
    DropActionsService m_dropActions;
    // Inform-only checks of the feed named at build time.
    UpdaterService m_updater;
    NotchServices m_services;
    // The Preferences window, in a process of its own.
    PreferencesProcess m_preferences;

    // What the delegate reaches the desktop through.
    QuickNotchWindowControllerFactory m_windows;
    QtScreenList m_screens;
    TimerScheduler m_scheduler;
    MessageBoxPrompter m_prompter;
    XdgAutostart m_loginItem;

    // The windows, the menu and Preferences; they go before all the above.
    AppDelegate m_delegate;
};
