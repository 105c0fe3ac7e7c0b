#pragma once

// Real services on test backends for the interactive zone views.
#include "BluetoothService.h"
#include "BluetoothSource.h"
#include "CalendarService.h"
#include "DropActionsService.h"
#include "FakeBluetoothSource.h"
#include "IcsFixtures.h"
#include "SettingsStore.h"
#include "TodoService.h"
#include "VdirEventStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace ZoneFixtures {

inline const QDateTime kNow = QDateTime(QDate(2026, 3, 28), QTime(9, 0), Qt::UTC);

// Negative minutes lie in the past: at(90) is 10:30, at(-30) is 08:30. The widening to qint64
// comes before the multiplication, so large offsets cannot overflow int.
inline QDateTime at(int minutesFromNow)
{
    return kNow.addSecs(qint64(minutesFromNow) * 60);
}

// A calendar service over a vdir tree in a temporary folder.
struct Calendar {
    QTemporaryDir dir;
    ManualClock clock{kNow};
    // Declared before service, which holds a raw pointer to it, so that it is destroyed after the
    // service.
    std::unique_ptr<VdirEventStore> store;
    std::unique_ptr<CalendarService> service;

    bool event(const char *uid, const char *title, int fromMinutes, int toMinutes)
    {
        // The uid is also the file name, so a second event with the same uid goes to the same
        // file. After start(), call refresh() to have it read.
        return IcsFixtures::writeFile(dir.filePath(QStringLiteral("cal/%1.ics").arg(QLatin1String(uid))),
                                      IcsFixtures::vevent(uid, title, at(fromMinutes), at(toMinutes)));
    }
    // Starts the service and waits for its first refresh. Without access
    // the root is a plain file, which the store refuses.
    bool start(bool granted = true)
    {
        QString root = dir.path();
        if (!granted) {
            root = dir.filePath(QStringLiteral("not-a-folder"));
            IcsFixtures::writeFile(root, "x");
        }
        store = std::make_unique<VdirEventStore>(root);
        service = std::make_unique<CalendarService>(store.get(), clock, nullptr, 3'600'000);
        QSignalSpy authorized(service.get(), &CalendarService::isAuthorizedChanged);
        QSignalSpy refreshed(service.get(), &CalendarService::todayCountChanged);
        if (!authorized.wait(5000))
            return false;
        // The first refresh may already have arrived while the authorization was awaited; a bare
        // wait() would then time out. Without access no refresh is expected, and the authorization
        // answer alone is enough.
        return !granted || refreshed.size() > 0 || refreshed.wait(5000);
    }
    bool refresh()
    {
        QSignalSpy refreshed(service.get(), &CalendarService::todayCountChanged);
        service->refresh();
        // Counts only a signal sent after refresh() has returned, so it relies on the service
        // answering through the event loop.
        return refreshed.wait(5000);
    }
};

inline TodoItem todoItem(const QString &title, bool completed = false)
{
    TodoItem item;
    // A fresh id keeps items with equal titles apart.
    item.id = QUuid::createUuid();
    item.title = title;
    item.isCompleted = completed;
    return item;
}

// A todo service with local entries seeded in memory and a vdir store
// (or a refusing one) for access.
struct Todo {
    QTemporaryDir dir;
    SettingsStore settings;
    ManualClock clock{kNow};
    std::unique_ptr<VdirEventStore> store;
    std::unique_ptr<TodoService> service;

    // Call this before start(), which builds the service on these settings. The service's own
    // encoders keep the stored format in step with what it reads.
    void seed(const QList<TodoItem> &items, const QList<TrashedItem> &trash = {})
    {
        settings.setData(QStringLiteral("todo_local_v1"), TodoService::encodeItems(items));
        settings.setData(QStringLiteral("todo_trash_v1"), TodoService::encodeTrash(trash));
    }
    bool start(bool granted = true, int completionDelayMs = 50)
    {
        QString root = dir.filePath(QStringLiteral("cal"));
        if (!granted) {
            root = dir.filePath(QStringLiteral("not-a-folder"));
            IcsFixtures::writeFile(root, "x");
        }
        store = std::make_unique<VdirEventStore>(root);
        service = std::make_unique<TodoService>(settings, store.get(), clock, nullptr,
                                                TodoTiming{3'600'000, completionDelayMs});
        QSignalSpy authorized(service.get(), &TodoService::isAuthorizedChanged);
        // The list changes first with the first fetch's answer.
        QSignalSpy listed(service.get(), &TodoService::itemsChanged);
        if (!authorized.wait(5000))
            return false;
        // As in Calendar::start(), the list may already have changed during the first wait.
        return !granted || listed.size() > 0 || listed.wait(5000);
    }
};

// Newest first: trashOf(3) gives Gone 1 at 08:59, Gone 2 at 08:58 and Gone 3 at 08:57.
inline QList<TrashedItem> trashOf(int n)
{
    QList<TrashedItem> trash;
    for (int i = 0; i < n; ++i)
        trash.append(TrashedItem{todoItem(QStringLiteral("Gone %1").arg(i + 1)), kNow.addSecs(-60 * (i + 1))});
    return trash;
}

struct Bluetooth {
    // Held by value with no parent, and declared first so that it outlives the service using it.
    FakeBluetoothSource source;
    std::unique_ptr<BluetoothService> service;

    bool start()
    {
        service = std::make_unique<BluetoothService>(&source, nullptr, nullptr, 3'600'000);
        QSignalSpy refreshed(service.get(), &BluetoothService::devicesChanged);
        return refreshed.wait(5000);
    }
    bool refresh()
    {
        QSignalSpy refreshed(service.get(), &BluetoothService::devicesChanged);
        service->refresh();
        return refreshed.wait(5000);
    }
};

} // namespace ZoneFixtures
