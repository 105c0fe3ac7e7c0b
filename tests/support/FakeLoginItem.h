#pragma once

#include "LoginItem.h"

#include <QStringList>

// A login item that answers as told and records the calls made to it.
// Registering fails when `registerOk` is off or `error` is set; `error`
// is then the reason given.
class FakeLoginItem final : public LoginItem
{
public:
    bool registerApp(QString *reason) override
    {
        calls << QStringLiteral("register");
        const bool ok = registerOk && error.isEmpty();
        if (ok)
            registered = true;
        else if (reason && !error.isEmpty())
            *reason = error;
        return ok;
    }
    bool unregisterApp(QString *) override
    {
        calls << QStringLiteral("unregister");
        if (unregisterOk)
            registered = false;
        return unregisterOk;
    }
    bool isRegistered() const override { return registered; }

    int registerCalls() const { return int(calls.count(QStringLiteral("register"))); }

    bool registered = false;
    bool registerOk = true;
    bool unregisterOk = true;
    QString error;
    QStringList calls;
};
