#pragma once

#include "AppFakes.h"
#include "LoginItem.h"
#include "NotchManager.h"
#include "PreferencesContext.h"
#include "SettingsStore.h"

#include <QStringList>

#include <memory>

// A login item that answers as told and records the calls made to it.
class FakeLoginItem final : public LoginItem
{
public:
    bool registerApp(QString *) override
    {
        calls << QStringLiteral("register");
        if (registerOk)
            registered = true;
        return registerOk;
    }
    bool unregisterApp(QString *) override
    {
        calls << QStringLiteral("unregister");
        if (unregisterOk)
            registered = false;
        return unregisterOk;
    }
    bool isRegistered() const override { return registered; }

    bool registered = false;
    bool registerOk = true;
    bool unregisterOk = true;
    QStringList calls;
};

// A real manager over an in-memory store with fake windows and screens,
// and the context the panes get from the Preferences window.
struct PrefsFixture {
    // Builds the services a test needs, owned by `owner`.
    using ServicesFactory = std::function<NotchServices(SettingsStore &store, QObject *owner)>;

    explicit PrefsFixture(const ServicesFactory &services = {}, PreferencesContext::Platform platform = {})
    {
        if (services)
            serviceTable = services(store, &serviceOwner);
        manager = std::make_unique<NotchManager>(store, serviceTable, windows, screens);
        if (!platform.loginItem) {
            auto item = std::make_unique<FakeLoginItem>();
            loginItem = item.get();
            platform.loginItem = std::move(item);
        }
        context = std::make_unique<PreferencesContext>(manager.get(), std::move(platform));
    }

    SettingsStore store;
    // Outlives the manager, which refers to its services.
    QObject serviceOwner;
    NotchServices serviceTable;
    FakeWindows windows;
    FakeScreens screens{1};
    std::unique_ptr<NotchManager> manager;
    FakeLoginItem *loginItem = nullptr;
    std::unique_ptr<PreferencesContext> context;
};
