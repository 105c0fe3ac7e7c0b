/*
 * Lets a test set up files, run one drop action to its end and compare what is left on disk.
 * Failures come back as text in angle brackets, so a QCOMPARE against the expected status or
 * content shows what went wrong.
 */
#pragma once

// Small helpers shared by the drop-action tests.
#include "DropActionsService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

namespace DropTest {

inline QList<QUrl> urls(const QStringList &paths)
{
    QList<QUrl> list;
    for (const QString &p : paths)
        list.append(QUrl::fromLocalFile(p));
    return list;
}

// Runs one action and waits for its status.
inline QString perform(DropActionsService &service, DropActionID action, const QStringList &paths,
                       int timeoutMs = 20000)
{
    // The spy comes first because the status may be emitted inside perform() itself, in which case
    // waiting for another would time out.
    QSignalSpy spy(&service, &DropActionsService::actionFinished);
    service.perform(action, urls(paths));
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return QStringLiteral("<no status>");
    if (spy.size() != 1)
        return QStringLiteral("<%1 statuses>").arg(spy.size());
    const QString status = spy.first().at(1).toString();
    if (service.lastStatus() != status)
        return QStringLiteral("<lastStatus differs>");
    return status;
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // NewOnly makes this fail on an existing file, so a test must remove a file before writing it
    // again.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    return f.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return f.readAll();
}

// Names in a folder, hidden ones included, sorted.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace DropTest
