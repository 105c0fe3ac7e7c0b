/*
 * Claims a name on the session bus without queueing and turns the outcome into a signal. start()
 * exports an activation object first and then sends RequestName; the reply reaches
 * onRequestNameReply, which either announces this process as primary or withdraws the object and
 * calls the current owner instead. The calls are asynchronous, so the signals need a running event
 * loop. A failed name request counts as primary, and a failed call to the owner still counts as
 * another instance running.
 */
#include "SingleInstance.h"

#include "DBusReply.h"
#include "Log.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QTimer>

namespace {
// org.freedesktop.DBus.RequestName flags and answers.
constexpr uint kDoNotQueue = 4;
constexpr uint kPrimaryOwner = 1;
constexpr uint kAlreadyOwner = 4;

// The object a later launch calls.
class ActivationObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.brimlet.Brimlet")
public:
    explicit ActivationObject(SingleInstance *owner)
        : QObject(owner)
        , m_owner(owner)
    {
    }

public Q_SLOTS:
    void OpenPreferences() { Q_EMIT m_owner->activationRequested(); }

private:
    SingleInstance *m_owner;
};
} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_serviceName(std::move(serviceName))
{
}

void SingleInstance::start()
{
    if (!m_bus.isConnected()) {
        qCInfo(lcPlatform, "no session bus: running without the one-instance check");
        // Emitted from the event loop rather than inside start(), so a caller that connects right
        // after start() still receives it.
        QTimer::singleShot(0, this, &SingleInstance::becamePrimary);
        return;
    }
    // Registered before the name is ours, so a call that arrives the moment
    // it is finds the object.
    m_bus.registerObject(objectPath(), new ActivationObject(this), QDBusConnection::ExportAllSlots);

    QDBusMessage request =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // With this flag the bus refuses a taken name outright; without it this launch would wait in
    // line and inherit the name when the owner exits.
    request << m_serviceName << kDoNotQueue;
    DBusReply::whenDone(m_bus.asyncCall(request, m_callTimeoutMs), this,
                        [this](const QDBusMessage &reply) { onRequestNameReply(reply); });
}

void SingleInstance::onRequestNameReply(const QDBusMessage &message)
{
    // The typed reply is also an error when the message does not carry a single uint, so value()
    // below is read from a matching answer.
    const QDBusPendingReply<uint> reply = message;
    if (reply.isError()) {
        // Running twice is better than not running at all.
        qCWarning(lcPlatform).noquote() << "cannot claim" << m_serviceName
                                        << "on the session bus:" << reply.error().message();
        Q_EMIT becamePrimary();
        return;
    }
    const uint answer = reply.value();
    if (answer == kPrimaryOwner || answer == kAlreadyOwner) {
        Q_EMIT becamePrimary();
        return;
    }
    m_bus.unregisterObject(objectPath());
    askOwnerToOpenPreferences();
}

void SingleInstance::askOwnerToOpenPreferences()
{
    qCInfo(lcPlatform, "Brimlet is already running; asking it to open Preferences");
    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_serviceName, objectPath(), interfaceName(), QStringLiteral("OpenPreferences"));
    DBusReply::whenDone(m_bus.asyncCall(call, m_callTimeoutMs), this, [this](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage)
            qCWarning(lcPlatform).noquote() << "the running Brimlet did not answer:" << reply.errorMessage();
        // Sent after an error or a timeout as well, so the later launch still gets its answer when
        // the owner hangs.
        Q_EMIT otherInstanceRunning();
    });
}

#include "SingleInstance.moc"
