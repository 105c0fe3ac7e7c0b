#pragma once

#include "Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

// Notifier over org.freedesktop.Notifications on the session bus. Calls
// are asynchronous; a missing server or bus drops the notice silently
// (logged once). Server ids are remembered per identifier so a notice
// with a known identifier replaces the one shown before. With debug on,
// each notice's fate is logged: `notice "id" shown as N` or
// `notice "id" dropped`.
class DBusNotifier final : public QObject, public Notifier
{
    Q_OBJECT
public:
    explicit DBusNotifier(const QDBusConnection &connection, QObject *parent = nullptr);

    void notify(const QString &identifier, const QString &title, const QString &body) override;

    // How many identifiers keep their server id for replacement.
    static constexpr int kRememberedIds = 64;
    static constexpr int kCallTimeoutMs = 5000;

    // The body as sent: escaped when the server may read it as markup.
    static QString bodyText(const QString &body, bool serverReadsMarkup);

private:
    struct Notice {
        QString identifier;
        QString title;
        QString body;
    };
    void askCapabilities();
    void send(const Notice &notice);
    void remember(const QString &identifier, uint serverId);
    void reportMissing(const QString &why);

    QDBusConnection m_bus;
    // Whether the server reads the body as markup; asked before the first
    // notice, and again after a failed answer (the server may come later).
    std::optional<bool> m_readsMarkup;
    std::vector<Notice> m_waiting;
    bool m_askingCapabilities = false;
    bool m_reportedMissing = false;
    QHash<QString, uint> m_serverIds;
    std::deque<QString> m_order;
};
