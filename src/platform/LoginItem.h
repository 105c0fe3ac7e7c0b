#pragma once

#include <QString>

// Starting Brimlet when the user logs in.
class LoginItem
{
public:
    virtual ~LoginItem();
    // On failure `error` (if given) says why.
    virtual bool registerApp(QString *error) = 0;
    virtual bool unregisterApp(QString *error) = 0;
    virtual bool isRegistered() const = 0;
};
