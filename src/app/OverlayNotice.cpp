/*
 * Keeps one notice text and the single-shot timer that clears it. Direct calls and new drop
 * statuses both go through show(), and a null text is what marks that nothing is shown.
 */
#include "OverlayNotice.h"

#include "DropActionsService.h"
#include "Log.h"

OverlayNotice::OverlayNotice(DropActionsService *dropService, int durationMs, QObject *parent)
    : QObject(parent)
    , m_drop(dropService)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &OverlayNotice::clear);
    if (m_drop) {
        m_lastDropStatus = m_drop->lastStatus();
        connect(m_drop, &DropActionsService::lastStatusChanged, this, &OverlayNotice::onDropStatusChanged);
    }
}

void OverlayNotice::show(const QString &text)
{
    m_timer.stop();
    // A null text would read as no notice, so it becomes an empty one.
    m_text = text.isNull() ? QStringLiteral("") : text;
    qCDebug(lcWindowController).noquote() << "notice:" << m_text;
    Q_EMIT changed();
    m_timer.start();
}

void OverlayNotice::clear()
{
    m_timer.stop();
    // Without a notice there is no change to announce.
    if (m_text.isNull())
        return;
    m_text = QString();
    Q_EMIT changed();
}

QString OverlayNotice::screenNotice(int previousCount, int count)
{
    if (previousCount <= 0 || count <= 0 || previousCount == count)
        return {};
    return previousCount < count ? QStringLiteral("Monitor connected") : QStringLiteral("Monitor disconnected");
}

void OverlayNotice::onDropStatusChanged()
{
    const QString status = m_drop->lastStatus();
    const bool isNew = status != m_lastDropStatus;
    // Empty texts are stored too, so the same result after a new drag counts as new again.
    m_lastDropStatus = status;
    // Emptied when a drag starts: a shown notice stays.
    if (isNew && !status.isEmpty())
        show(status);
}
