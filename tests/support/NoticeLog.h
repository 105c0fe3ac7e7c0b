#pragma once

#include "LogCapture.h"

#include <QList>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// What the D-Bus notifier's debug lines tell of each notice while alive,
// oldest first: `notice "id" shown as N` once a server has taken it and
// given it id N, `notice "id" dropped` when none did. Turns debug on for
// brimlet.Platform, in place of any rules set by setFilterRules().
class NoticeLog
{
public:
    NoticeLog() { QLoggingCategory::setFilterRules(QStringLiteral("brimlet.Platform.debug=true")); }

    struct Shown {
        QString identifier;
        uint serverId = 0;
    };

    QList<Shown> shown() const
    {
        static const QRegularExpression line(QStringLiteral("^notice \"(.*)\" shown as (\\d+)$"));
        QList<Shown> out;
        for (const QString &message : m_log.messages()) {
            const QRegularExpressionMatch m = line.match(message);
            if (m.hasMatch())
                out.append(Shown{m.captured(1), m.captured(2).toUInt()});
        }
        return out;
    }

    QStringList dropped() const
    {
        static const QRegularExpression line(QStringLiteral("^notice \"(.*)\" dropped$"));
        QStringList out;
        for (const QString &message : m_log.messages()) {
            const QRegularExpressionMatch m = line.match(message);
            if (m.hasMatch())
                out.append(m.captured(1));
        }
        return out;
    }

private:
    LogCapture m_log{"brimlet.Platform"};
};
