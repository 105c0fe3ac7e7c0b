#pragma once

#include "AppFakes.h"
#include "FakeLoginItem.h"
#include "NotchManager.h"
#include "PreferencesContext.h"
#include "SettingsStore.h"

#include <QStringList>

#include <memory>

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
