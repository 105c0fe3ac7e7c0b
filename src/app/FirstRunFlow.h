#pragma once

#include "Scheduler.h"

#include <QList>
#include <QObject>

#include <functional>

class LoginItem;
class SettingsStore;

// The question whether Brimlet should start at login.
class LoginItemPrompter
{
public:
    virtual ~LoginItemPrompter();
    // Calls `answer` once, true for "Yes, Launch at Login", unless `context`
    // is gone by then.
    virtual void askLaunchAtLogin(QObject *context, std::function<void(bool yes)> answer) = 0;
};

// A message box kept in front. It does not block the rest of Brimlet: the
// notch keeps working while the question waits.
class MessageBoxPrompter final : public LoginItemPrompter
{
public:
    void askLaunchAtLogin(QObject *context, std::function<void(bool yes)> answer) override;
};

// What the first start does once per user: the login-item question after
// 0.5 s and the permission requests after 2.0 s. Each key is written before
// its work is scheduled, so quitting in between skips it for good.
class FirstRunFlow : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLoginItemDelayMs = 500;
    static constexpr int kPermissionsDelayMs = 2000;

    FirstRunFlow(SettingsStore &store, Scheduler &scheduler, LoginItemPrompter &prompter, LoginItem &loginItem,
                 std::function<void()> requestPermissions, QObject *parent = nullptr);

    // Pending work is dropped: a flow that is gone asks nothing.
    ~FirstRunFlow() override;

    void start();

private:
    void askLoginItem();
    void answerLoginItem(bool yes);

    SettingsStore &m_store;
    Scheduler &m_scheduler;
    LoginItemPrompter &m_prompter;
    LoginItem &m_loginItem;
    std::function<void()> m_requestPermissions;
    QList<int> m_pending;
};
