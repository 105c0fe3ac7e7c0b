#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// Small helpers for vdir trees of iCalendar files in tests.
namespace IcsFixtures {

// True only if the file opened and the whole byte count was accepted.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile creates the file but not its folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// A missing file and an empty one look alike here.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// "20260328T090000Z"
inline QByteArray utcStamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

inline QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n" + body + "END:VCALENDAR\n";
}

inline QByteArray vevent(const QByteArray &uid, const QByteArray &summary, const QDateTime &start, const QDateTime &end)
{
    QByteArray body = "BEGIN:VEVENT\n";
    if (!uid.isEmpty())
        body += "UID:" + uid + "\n";
    body += "DTSTAMP:20260101T000000Z\n";
    // A null summary drops the line, but an empty, non-null one still writes "SUMMARY:".
    if (!summary.isNull())
        body += "SUMMARY:" + summary + "\n";
    body += "DTSTART:" + utcStamp(start) + "\nDTEND:" + utcStamp(end) + "\nEND:VEVENT\n";
    return calendar(body);
}

inline QByteArray todo(const QByteArray &uid, const QByteArray &summary, const QByteArray &extra = {})
{
    QByteArray body = "BEGIN:VTODO\n";
    if (!uid.isEmpty())
        body += "UID:" + uid + "\n";
    body += "DTSTAMP:20260101T000000Z\n";
    if (!summary.isNull())
        body += "SUMMARY:" + summary + "\n";
    // The extra text needs its own closing newline.
    body += extra + "END:VTODO\n";
    return calendar(body);
}

} // namespace IcsFixtures
