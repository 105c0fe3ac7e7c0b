/*
 * Sends notices to the desktop's notification server with asynchronous Notify calls. The first
 * notice waits in a queue while GetCapabilities is asked, because that answer decides whether
 * bodies are escaped; later ones go straight out once it is known. Each successful reply gives a
 * server id that is stored under the notice's identifier and sent as the id to replace next time.
 * A failed reply clears the known capability, so the next notice asks again.
 */
#include "DBusNotifier.h"

#include "DBusReply.h"
#include "Log.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <utility>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DBusNotifier::DBusNotifier(const QDBusConnection &connection, QObject *parent)
    : QObject(parent)
    , m_bus(connection)
{
}

QString DBusNotifier::bodyText(const QString &body, bool serverReadsMarkup)
{
    return serverReadsMarkup ? body.toHtmlEscaped() : body;
}

void DBusNotifier::reportMissing(const QString &why)
{
    // Set until a server accepts a notice again, so one outage gives one log line however many
    // notices are lost in it.
    if (m_reportedMissing)
        return;
    m_reportedMissing = true;
    qCInfo(lcPlatform).noquote()
        << QStringLiteral("no notification server (%1) — pomodoro and battery notices are not shown").arg(why);
}

void DBusNotifier::askCapabilities()
{
    if (m_askingCapabilities)
        return;
    m_askingCapabilities = true;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    DBusReply::whenDone(m_bus.asyncCall(call, kCallTimeoutMs), this, [this](const QDBusMessage &message) {
        m_askingCapabilities = false;
        const QDBusPendingReply<QStringList> reply = message;
        // After an error the value stays unset: the queued notices go out now, and the next
        // notify() asks again.
        if (!reply.isError())
            m_readsMarkup = reply.value().contains(QStringLiteral("body-markup"));
        // Without an answer the notices still go out; their own replies
        // tell whether a server took them.
        const std::vector<Notice> waiting = std::exchange(m_waiting, {});
        for (const Notice &notice : waiting)
            send(notice);
    });
}

void DBusNotifier::notify(const QString &identifier, const QString &title, const QString &body)
{
    if (!m_bus.isConnected()) {
        reportMissing(QStringLiteral("no session bus"));
        qCDebug(lcPlatform) << "notice" << identifier << "dropped";
        return;
    }
    Notice notice{identifier, title, body};
    // Tests whether the answer is known, not whether it is yes; a server without markup also takes
    // this branch.
    if (m_readsMarkup) {
        send(notice);
        return;
    }
    m_waiting.push_back(std::move(notice));
    askCapabilities();
}

void DBusNotifier::send(const Notice &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // An id of 0 asks the server for a new notice instead of a replacement.
    const uint replaces = m_serverIds.value(notice.identifier, 0);
    QVariantMap hints;
    // The freedesktop sound theme's name for an ordinary incoming notice.
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // With the capability unknown the body is escaped, so "a < b" is sent as "a &lt; b". The final
    // -1 leaves the display time to the server.
    call << QStringLiteral("Brimlet") << replaces << QString() << notice.title
         << bodyText(notice.body, m_readsMarkup.value_or(true)) << QStringList() << hints << int(-1);

    const QString identifier = notice.identifier;
    DBusReply::whenDone(m_bus.asyncCall(call, kCallTimeoutMs), this, [this, identifier](const QDBusMessage &message) {
        const QDBusPendingReply<uint> reply = message;
        if (reply.isError()) {
            reportMissing(reply.error().name());
            // A server that comes back may be another one: ask it afresh.
            m_readsMarkup.reset();
            qCDebug(lcPlatform) << "notice" << identifier << "dropped";
            return;
        }
        m_reportedMissing = false;
        remember(identifier, reply.value());
        qCDebug(lcPlatform) << "notice" << identifier << "shown as" << reply.value();
    });
}

void DBusNotifier::remember(const QString &identifier, uint serverId)
{
    // A known identifier keeps its place in the order, so the one first seen longest ago is
    // dropped, even if used recently. The 65th identifier pushes out the first, whose next notice
    // then appears as a new one.
    if (!m_serverIds.contains(identifier)) {
        m_order.push_back(identifier);
        if (m_order.size() > size_t(kRememberedIds)) {
            m_serverIds.remove(m_order.front());
            m_order.pop_front();
        }
    }
    m_serverIds.insert(identifier, serverId);
}
