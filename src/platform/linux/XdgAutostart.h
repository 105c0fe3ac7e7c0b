#pragma once

#include "LoginItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The login item as an XDG autostart entry, brimlet.desktop in the user's
// autostart folder, written atomically.
class XdgAutostart final : public LoginItem
{
public:
    // `program` is the absolute path the entry starts.
    XdgAutostart(QString autostartDir, QString program);
    // $XDG_CONFIG_HOME/autostart and this process's own executable.
    XdgAutostart();

    static QString defaultDir();

    bool registerApp(QString *error) override;
    bool unregisterApp(QString *error) override;
    bool isRegistered() const override;

    QString entryPath() const;

    // The Exec value that runs `program` with no arguments, quoted and
    // escaped per the desktop entry spec; absent for a path that cannot be
    // written there (not absolute, or with control characters).
    static std::optional<QString> execValue(const QString &program);
    // The whole entry for `program`.
    static QByteArray entry(const QString &exec);

private:
    QString m_dir;
    QString m_program;
};
