/*
 * Works out which drives hold the given files and ejects them through a chain of asynchronous
 * udisks2 calls. eject() fetches the whole object tree once, plan() turns that snapshot into
 * ordered steps without touching the bus, and EjectRun sends them one at a time, each reply
 * starting the next. The first failing step ends the whole run. The callback gets the number of
 * drives finished so far and an error text, which is empty when the steps all succeeded.
 */
#include "UDisks2Ejector.h"

#include "DBusReply.h"
#include "Log.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFileInfo>

#include <memory>

namespace {
const auto kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const auto kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const auto kEncrypted = QStringLiteral("org.freedesktop.UDisks2.Encrypted");
const auto kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Unmounting flushes caches; a slow stick can take a while.
constexpr int kCallTimeoutMs = 120000;

// Reads a property that may hold a D-Bus object path or a plain string. A missing property gives
// an empty string, while udisks2 writes "/" for "none", so callers test for both.
QString objectPath(const QVariant &v)
{
    if (v.canConvert<QDBusObjectPath>())
        return v.value<QDBusObjectPath>().path();
    return v.toString();
}

QStringList mountPoints(const QVariantMap &filesystem)
{
    QStringList points;
    const QVariant v = filesystem.value(QStringLiteral("MountPoints"));
    QList<QByteArray> raw;
    // A nested array straight off the bus is still marshalled and has to be unpacked; a map built
    // in this process already holds the list.
    if (v.canConvert<QDBusArgument>())
        raw = qdbus_cast<QList<QByteArray>>(v.value<QDBusArgument>());
    else
        raw = v.value<QList<QByteArray>>();
    for (QByteArray p : raw) {
        // Stored with their terminating NUL.
        while (p.endsWith('\0'))
            p.chop(1);
        if (!p.isEmpty())
            points.append(QString::fromUtf8(p));
    }
    return points;
}

bool isUnder(const QString &file, const QString &mount)
{
    // The slash is added before comparing so that /media/usb does not claim /media/usb2/a. The
    // root mount needs its own test, because "/" plus a slash would match no normal path.
    return file == mount || mount == QLatin1String("/") || file.startsWith(mount + QLatin1Char('/'));
}

// Runs the drives' steps one after another, each an async call.
class EjectRun : public std::enable_shared_from_this<EjectRun>
{
public:
    EjectRun(QDBusConnection bus, QString service, QList<QList<UDisks2Ejector::Step>> drives,
             std::function<void(int, const QString &)> done)
        : m_bus(std::move(bus))
        , m_service(std::move(service))
        , m_drives(std::move(drives))
        , m_done(std::move(done))
    {
    }

    // Sends the next step, or reports the end. The run must already be owned by a shared_ptr,
    // since shared_from_this() is used below.
    void next()
    {
        // Moves past a drive once its last step has been answered, and only then counts it. With
        // drives of 3 and 2 steps, m_ejected becomes 1 when m_step reaches 3 on the first drive,
        // so a failure on the second reports 1.
        while (m_drive < m_drives.size() && m_step >= m_drives[m_drive].size()) {
            ++m_drive;
            m_step = 0;
            m_ejected = int(m_drive);
        }
        if (m_drive >= m_drives.size()) {
            m_done(m_ejected, {});
            return;
        }
        const UDisks2Ejector::Step &step = m_drives[m_drive][m_step++];
        qCInfo(lcPlatform).noquote() << step.method << step.object;
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, step.object, step.interface, step.method);
        call << QVariantMap{};
        // The callback's reference keeps the run alive between calls; eject() drops its own as
        // soon as the first step is sent.
        DBusReply::whenDone(m_bus.asyncCall(call, kCallTimeoutMs),
                            [self = shared_from_this()](const QDBusMessage &reply) {
                                if (reply.type() != QDBusMessage::ReplyMessage) {
                                    self->m_done(self->m_ejected, reply.errorMessage());
                                    return;
                                }
                                self->next();
                            });
    }

private:
    QDBusConnection m_bus;
    QString m_service;
    QList<QList<UDisks2Ejector::Step>> m_drives;
    std::function<void(int, const QString &)> m_done;
    qsizetype m_drive = 0;
    qsizetype m_step = 0;
    int m_ejected = 0;
};
} // namespace

UDisks2Ejector::UDisks2Ejector(const QDBusConnection &bus, const QString &service)
    : m_bus(bus)
    , m_service(service)
{
}

QList<QList<UDisks2Ejector::Step>> UDisks2Ejector::plan(const Objects &objects, const QStringList &filePaths)
{
    // The drive a block belongs to, through its encryption if it is the
    // unlocked side of one; empty for system disks and drive-less blocks.
    auto driveOf = [&objects](const QString &block) -> QString {
        QString current = block;
        // An unlocked block has no drive of its own, so the walk goes to its backing device: a
        // cleartext block with Drive "/" leads to the encrypted partition, whose Drive is the
        // answer on the second pass. The system hint is checked at each hop. The bound of four
        // blocks ends the walk if the objects refer to each other in a circle.
        for (int depth = 0; depth < 4; ++depth) {
            const QVariantMap b = objects.value(current).value(kBlock);
            if (b.value(QStringLiteral("HintSystem")).toBool())
                return {};
            const QString drive = objectPath(b.value(QStringLiteral("Drive")));
            if (!drive.isEmpty() && drive != QLatin1String("/"))
                return drive;
            const QString backing = objectPath(b.value(QStringLiteral("CryptoBackingDevice")));
            if (backing.isEmpty() || backing == QLatin1String("/"))
                return {};
            current = backing;
        }
        return {};
    };

    QStringList drives;
    for (const QString &file : filePaths) {
        const QFileInfo info(file);
        // Links are resolved so that the file is matched to the mount it really lives on. The
        // canonical path is empty when the file does not exist, and then the absolute path has to
        // do.
        const QString path = info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
        QString best;
        qsizetype bestLength = -1;
        for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
            if (!it.value().contains(kFilesystem))
                continue;
            for (const QString &mount : mountPoints(it.value().value(kFilesystem))) {
                // The longest matching mount wins: for /media/usb/a, both "/" (length 1) and
                // "/media/usb" (length 10) match, and the second is taken whatever the order of
                // the objects.
                if (isUnder(path, mount) && mount.size() > bestLength) {
                    best = it.key();
                    bestLength = mount.size();
                }
            }
        }
        if (best.isEmpty())
            continue;
        const QString drive = driveOf(best);
        if (drive.isEmpty() || drives.contains(drive))
            continue;
        const QVariantMap d = objects.value(drive).value(kDrive);
        if (!d.value(QStringLiteral("Removable")).toBool() && !d.value(QStringLiteral("Ejectable")).toBool())
            continue;
        drives.append(drive);
    }

    QList<QList<Step>> result;
    // Looks at the drive's other blocks too, not just those holding the files, since a partition
    // left mounted would keep the drive busy.
    for (const QString &drive : drives) {
        QList<Step> steps;
        QList<Step> locks;
        for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
            if (driveOf(it.key()) != drive)
                continue;
            if (it.value().contains(kFilesystem) && !mountPoints(it.value().value(kFilesystem)).isEmpty())
                steps.append({it.key(), kFilesystem, QStringLiteral("Unmount")});
            const QVariantMap enc = it.value().value(kEncrypted);
            const QString clear = objectPath(enc.value(QStringLiteral("CleartextDevice")));
            if (it.value().contains(kEncrypted) && !clear.isEmpty() && clear != QLatin1String("/"))
                locks.append({it.key(), kEncrypted, QStringLiteral("Lock")});
        }
        // Locks come after the unmounts, because an encrypted device cannot be locked while the
        // filesystem on its cleartext side is mounted. A typical list is Unmount on the cleartext
        // block, Lock on the partition, Eject on the drive.
        steps.append(locks);
        const QVariantMap d = objects.value(drive).value(kDrive);
        // Powering off is the fallback for a drive that cannot eject. With neither ability, the
        // steps end after unmounting and locking.
        if (d.value(QStringLiteral("Ejectable")).toBool())
            steps.append({drive, kDrive, QStringLiteral("Eject")});
        else if (d.value(QStringLiteral("CanPowerOff")).toBool())
            steps.append({drive, kDrive, QStringLiteral("PowerOff")});
        result.append(steps);
    }
    return result;
}

void UDisks2Ejector::eject(const QStringList &filePaths, std::function<void(int, const QString &)> done)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    DBusReply::whenDone(m_bus.asyncCall(call, 10000),
                        [filePaths, done, bus = m_bus, service = m_service](const QDBusMessage &reply) {
                            const std::optional<Objects> objects = DBusReply::managedObjects(reply);
                            if (!objects) {
                                done(0,
                                     reply.errorMessage().isEmpty() ? QStringLiteral("udisks2 gave no answer")
                                                                    : reply.errorMessage());
                                return;
                            }
                            // When no file lies on a drive that qualifies, the plan is empty and
                            // next() calls `done` at once with 0 and no error text.
                            auto run = std::make_shared<EjectRun>(bus, service, plan(*objects, filePaths), done);
                            run->next();
                        });
}
