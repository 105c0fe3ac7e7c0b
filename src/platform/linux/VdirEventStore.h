#pragma once

#include "EventStore.h"

#include <QObject>

#include <chrono>

struct VdirWorker;

// Calendars and task lists kept as a vdir tree: one folder per calendar or
// task list, one iCalendar file per item, optional `color` and
// `displayname` files (the layout vdirsyncer, khal and todoman share).
// Files are read and written with libical on one worker thread, which
// also owns the parse cache, so libical is never used by two threads.
class VdirEventStore final : public QObject, public EventStore
{
    Q_OBJECT
public:
    // Items larger than this are not read: they come from outside.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // Occurrences one event may expand to inside a window.
    static constexpr int kMaxInstancesPerEvent = 1000;
    // Recurrence steps one rule may take before it is given up.
    static constexpr int kMaxRecurrenceSteps = 100000;

    // The time one file's expansion may take before it is skipped.
    static constexpr std::chrono::milliseconds kDefaultFileBudget{2000};
    // How long quitting waits for the worker to stop.
    static constexpr int kQuitWaitMs = 250;

    explicit VdirEventStore(const QString &root, QObject *parent = nullptr,
                            std::chrono::milliseconds fileBudget = kDefaultFileBudget);
    ~VdirEventStore() override;

    // $XDG_DATA_HOME/brimlet/calendars
    static QString defaultRoot();
    // The task list folder that receives new reminders.
    static QString remindersFolderName() { return QStringLiteral("reminders"); }

    QString root() const { return m_root; }

    QFuture<bool> requestAccess() override;
    QFuture<std::optional<QList<StoreEvent>>> events(const QDateTime &from, const QDateTime &to) override;
    QFuture<std::optional<QList<StoreReminder>>> incompleteReminders() override;
    QFuture<StoreWrite> completeReminder(const QString &identifier) override;
    QFuture<StoreRemoval> removeReminder(const QString &identifier) override;
    QFuture<std::optional<QString>> createReminder(const QString &title, const std::optional<QDateTime> &due) override;
    QFuture<std::optional<QString>> restoreReminder(const QString &identifier, const QString &title,
                                                    const std::optional<QDateTime> &due,
                                                    const QByteArray &component) override;

private:
    const QString m_root;
    // The one worker thread and what only it touches; left behind, not
    // waited for, when it is still busy at destruction.
    VdirWorker *m_worker;
};
