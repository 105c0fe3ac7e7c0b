// One iCalendar file in a calendar folder, read by the calendar store:
// events of a two-week window and the open reminders.
#include "FuzzSupport.h"
#include "VdirEventStore.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::application();
    static QTemporaryDir root;
    static int round = 0;
    // A new file name each round, so no parse is taken from a cache.
    const QString folder = root.path() + QStringLiteral("/personal");
    QDir().mkpath(folder);
    for (const QString &old : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + old);
    QFile file(folder + QStringLiteral("/item-%1.ics").arg(++round));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    VdirEventStore store(root.path());
    const QDateTime from = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC); // 2026-01-01
    auto events = store.events(from, from.addDays(14));
    auto reminders = store.incompleteReminders();
    events.waitForFinished();
    reminders.waitForFinished();
    return 0;
}
