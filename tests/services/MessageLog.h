/*
 * Records log messages by swapping in a process-wide handler from construction to destruction. The
 * static s_self leads handle() to the live object, so there is room for one at a time. The handler
 * and the readers share m_lines under m_mutex, since messages may come from other threads.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects the messages of one logging category while alive, passing
// every message on to the handler before it.
class MessageLog
{
public:
    explicit MessageLog(const char *category)
        : m_category(category)
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    int count(const QString &text) const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_lines.count(text));
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_self) {
            if (context.category && qstrcmp(context.category, s_self->m_category) == 0) {
                QMutexLocker lock(&s_self->m_mutex);
                s_self->m_lines << message;
            }
            // The lock's scope has ended, so the older handler never runs with m_mutex held.
            if (s_self->m_previous)
                s_self->m_previous(type, context, message);
        }
    }

    inline static MessageLog *s_self = nullptr;
    const char *m_category;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
