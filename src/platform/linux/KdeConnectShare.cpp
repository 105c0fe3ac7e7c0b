/*
 * Lists KDE Connect devices and sends them files through asynchronous calls to its daemon. The
 * reply handlers hold just the caller's callback and have no context object, so a callback can
 * still come after this object is gone. An empty error text means success in share().
 */
#include "KdeConnectShare.h"

#include "DBusReply.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QRegularExpression>

namespace {
constexpr int kListTimeoutMs = 5000;
constexpr int kShareTimeoutMs = 30000;

using DBusReply::whenDone;
} // namespace

KdeConnectShare::KdeConnectShare(const QDBusConnection &bus, const QString &service)
    : m_bus(bus)
    , m_service(service)
{
}

void KdeConnectShare::listDevices(std::function<void(const QList<ShareDevice> &, const QString &)> done)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, QStringLiteral("/modules/kdeconnect"),
                                       QStringLiteral("org.kde.kdeconnect.daemon"), QStringLiteral("deviceNames"));
    // Only the reachable, paired ones.
    call << true << true;
    whenDone(m_bus.asyncCall(call, kListTimeoutMs), [done](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done({}, reply.errorMessage());
            return;
        }
        // The map arrives still marshalled, and qdbus_cast unpacks it. QMap sorts by key, so the
        // devices come out in order of id, not of name.
        const QMap<QString, QString> names = qdbus_cast<QMap<QString, QString>>(reply.arguments().first());
        QList<ShareDevice> devices;
        for (auto it = names.constBegin(); it != names.constEnd(); ++it)
            devices.append({it.key(), it.value()});
        done(devices, {});
    });
}

void KdeConnectShare::share(const QString &deviceId, const QList<QUrl> &files,
                            std::function<void(const QString &)> done)
{
    // The id becomes part of an object path.
    static const QRegularExpression valid(QStringLiteral("\\A[A-Za-z0-9_]+\\z"));
    // Object path elements allow just these characters, so a slash, a hyphen or an empty id is
    // refused before a path is built from it. \z, unlike $, also refuses a trailing newline. This
    // refusal calls back before share() returns; the other results come later from the event loop.
    if (!valid.match(deviceId).hasMatch()) {
        done(QStringLiteral("invalid device id"));
        return;
    }
    QStringList urls;
    // Fully encoded, a space in a file name travels as %20 and the receiver can parse the text as
    // a URL again.
    for (const QUrl &url : files)
        urls.append(url.toString(QUrl::FullyEncoded));
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service,
                                       QStringLiteral("/modules/kdeconnect/devices/") + deviceId
                                           + QStringLiteral("/share"),
                                       QStringLiteral("org.kde.kdeconnect.device.share"), QStringLiteral("shareUrls"));
    call << urls;
    qCInfo(lcPlatform).noquote() << "sharing" << urls.size() << "file(s) with KDE Connect device" << deviceId;
    whenDone(m_bus.asyncCall(call, kShareTimeoutMs), [done](const QDBusMessage &reply) {
        done(reply.type() == QDBusMessage::ReplyMessage ? QString() : reply.errorMessage());
    });
}
