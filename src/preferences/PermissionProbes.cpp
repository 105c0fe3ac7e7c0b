/*
 * Checks a folder, BlueZ and the notification server in the background and reports one finding for
 * each probe. Each probe wraps the caller's callback in a OneAnswer, which starts the time-out,
 * and then hands copies of it to the asynchronous work. Folder checks run on a worker thread, and
 * the other two are asynchronous D-Bus calls.
 */
#include "PermissionProbes.h"

#include "DBusReply.h"

#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <memory>

namespace PermissionProbes {

namespace {
// Hands `answer` the first of the real answer and the time-out, once.
class OneAnswer
{
public:
    OneAnswer(QObject *context, int timeoutMs, Answer answer)
        : m_state(std::make_shared<State>(State{QPointer<QObject>(context), std::move(answer), false}))
    {
        // `context` is also the timer's receiver, so the time-out is dropped when that object is
        // destroyed.
        QTimer::singleShot(timeoutMs, context, [state = m_state] { give(*state, Finding::NoAnswer); });
    }
    void operator()(Finding finding) const { give(*m_state, finding); }

private:
    struct State {
        QPointer<QObject> context;
        Answer answer;
        bool given;
    };
    static void give(State &state, Finding finding)
    {
        // Covers the late result as well as the destroyed context, which the QPointer turns to
        // null.
        if (state.given || !state.context)
            return;
        // Set before the call, so an answer that runs an event loop cannot be given a second time
        // from inside it.
        state.given = true;
        state.answer(finding);
    }
    // Shared by the timer and each copy captured in a lambda, so they all see the same `given`
    // flag.
    std::shared_ptr<State> m_state;
};

Finding fromDBusError(const QDBusMessage &reply)
{
    // A call that timed out gives the same finding as the timer in OneAnswer, so it does not
    // matter which comes first.
    return DBusReply::outcomeOf(reply) == DBusReply::Outcome::TimedOut ? Finding::NoAnswer : Finding::NoService;
}
} // namespace

Finding folderFinding(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Finding::Missing;
    // A directory needs the execute permission for its entries to be reached; a plain file at this
    // path is Unusable.
    return info.isDir() && info.isReadable() && info.isWritable() && info.isExecutable() ? Finding::Usable
                                                                                         : Finding::Unusable;
}

void probeFolder(const QString &path, bool create, int timeoutMs, QObject *context, Answer answer)
{
    const OneAnswer give(context, timeoutMs, std::move(answer));
    // A folder on a hung network mount may take long to answer: off the UI thread.
    auto *watcher = new QFutureWatcher<Finding>(context);
    // Connected before setFuture(), so that a quick result is not missed. The watcher is a child
    // of `context` and goes away with it.
    QObject::connect(watcher, &QFutureWatcher<Finding>::finished, watcher, [watcher, give] {
        watcher->deleteLater();
        give(watcher->result());
    });
    // The worker captures copies, since it can outlast this call. A failed mkpath() is not
    // examined here: folderFinding() then reports what is really there.
    watcher->setFuture(QtConcurrent::run([path, create] {
        if (create && !path.isEmpty())
            QDir().mkpath(path);
        return folderFinding(path);
    }));
}

void probeBluetooth(QDBusConnection bus, int timeoutMs, QObject *context, Answer answer)
{
    const OneAnswer give(context, timeoutMs, std::move(answer));
    if (!bus.isConnected()) {
        // Queued, so that the answer comes after this function has returned, as it does on the
        // other paths.
        QMetaObject::invokeMethod(
            context, [give] { give(Finding::NoService); }, Qt::QueuedConnection);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    DBusReply::whenDone(bus.asyncCall(call, timeoutMs), [give](const QDBusMessage &reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            give(fromDBusError(reply));
            return;
        }
        const auto objects = DBusReply::managedObjects(reply);
        // A reply that does not parse ends as NoAdapter, just like one without an adapter.
        if (objects) {
            for (const auto &interfaces : *objects) {
                if (interfaces.contains(QStringLiteral("org.bluez.Adapter1"))) {
                    give(Finding::Usable);
                    return;
                }
            }
        }
        give(Finding::NoAdapter);
    });
}

void probeNotificationServer(QDBusConnection bus, int timeoutMs, QObject *context, Answer answer)
{
    const OneAnswer give(context, timeoutMs, std::move(answer));
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(
            context, [give] { give(Finding::NoService); }, Qt::QueuedConnection);
        return;
    }
    const QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("/org/freedesktop/Notifications"),
                                                             QStringLiteral("org.freedesktop.Notifications"),
                                                             QStringLiteral("GetServerInformation"));
    DBusReply::whenDone(bus.asyncCall(call, timeoutMs), [give](const QDBusMessage &reply) {
        // The server's details are not read; a reply that is not an error is enough.
        give(reply.type() == QDBusMessage::ErrorMessage ? fromDBusError(reply) : Finding::Usable);
    });
}

} // namespace PermissionProbes
