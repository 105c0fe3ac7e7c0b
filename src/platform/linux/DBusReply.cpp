/*
 * Sorts a D-Bus reply into answered, unavailable, timed out or failed by its message type and
 * error name, so that callers need not read error text.
 */
#include "DBusReply.h"

#include <QDBusError>

namespace DBusReply {

Outcome outcomeOf(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Outcome::Answered;
    // Covers an invalid or unexpected message, which has no error name to look at.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return Outcome::Failed;
    switch (QDBusError(reply).type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        return Outcome::Unavailable;
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return Outcome::TimedOut;
    default:
        break;
    }
    // Not among QtDBus's known names.
    if (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        return Outcome::Unavailable;
    return Outcome::Failed;
}

} // namespace DBusReply
