/*
 * Hooks into Qt's global message handler and stores matching lines in each live capture. The
 * captures form a linked stack through s_current and m_outer, which the static handler walks
 * because Qt passes it no object. The readers copy or count the stored lines under the same mutex
 * that guards appending.
 */
#include "LogCapture.h"

#include <QMutexLocker>

namespace {
LogCapture *s_current = nullptr;
}

LogCapture::LogCapture(const char *category)
    : m_category(category)
{
    // The destructor puts back what is saved here, so nested captures must end in reverse order of
    // creation.
    m_outer = s_current;
    s_current = this;
    m_previous = qInstallMessageHandler(&LogCapture::handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    s_current = m_outer;
}

bool LogCapture::keeps(const char *category) const
{
    if (m_category.isEmpty())
        return true;
    const QByteArray name(category ? category : "");
    // "app." keeps "app.net" but not "app"; "app" keeps only "app" itself.
    return m_category.endsWith('.') ? name.startsWith(m_category) : name == m_category;
}

void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Captures nest: each one alive keeps its lines, the handler from
    // before the outermost prints them.
    QtMessageHandler previous = nullptr;
    for (LogCapture *c = s_current; c; c = c->m_outer) {
        if (c->keeps(context.category)) {
            QMutexLocker lock(&c->m_mutex);
            c->m_lines.append(Line{QString::fromUtf8(context.category ? context.category : ""), message});
        }
        // Ends as the outermost capture's saved handler. An inner capture's saved handler is
        // handle() itself, and calling that would recurse without end.
        previous = c->m_previous;
    }
    if (previous)
        previous(type, context, message);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Line &l : m_lines)
        out << l.category + QStringLiteral(": ") + l.message;
    return out;
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Line &l : m_lines)
        out << l.message;
    return out;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Line &l : m_lines)
        n += l.message.contains(text) ? 1 : 0;
    return n;
}

int LogCapture::countExact(const QString &text) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    for (const Line &l : m_lines)
        n += l.message == text ? 1 : 0;
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_lines.clear();
}
