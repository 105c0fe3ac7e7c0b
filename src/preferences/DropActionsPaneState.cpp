/*
 * Connects the Drop Actions pane to the settings object of the drop service that a preferences
 * context supplies. Getters read those settings on each call and keep no copy, while setters write
 * to them and leave the notification to the settings' own change signals, which setContext()
 * relays to the pane. Until a context with a service is set, the flags read as off, the format
 * index is -1 and writes are dropped.
 */
#include "DropActionsPaneState.h"

#include "DropActionsService.h"
#include "PrefsFormat.h"

DropActionsPaneState::DropActionsPaneState(QObject *parent)
    : QObject(parent)
{
}

void DropActionsPaneState::setContext(PreferencesContext *context)
{
    if (m_context == context)
        return;
    // Must run while m_service still points at the old service, or its settings would go on
    // driving this pane's signals.
    if (m_service)
        disconnect(m_service->settings(), nullptr, this, nullptr);
    m_context = context;
    m_service = context ? context->dropActions() : nullptr;
    if (m_service) {
        connect(m_service->settings(), &DropActionsSettings::enabledActionsChanged, this,
                &DropActionsPaneState::enabledFlagsChanged);
        connect(m_service->settings(), &DropActionsSettings::imageConvertFormatChanged, this,
                &DropActionsPaneState::formatChanged);
    }
    // Sent even when the new context has no service, since the values bound in the pane then fall
    // back to their defaults.
    Q_EMIT serviceChanged();
    Q_EMIT enabledFlagsChanged();
    Q_EMIT formatChanged();
}

QStringList DropActionsPaneState::actions() const
{
    QStringList raws;
    for (DropActionID id : DropActions::allCases())
        raws << DropActions::rawValue(id);
    return raws;
}

QVariantList DropActionsPaneState::enabledFlags() const
{
    // Walks the same allCases() as actions(), so flag i belongs to action i.
    const QList<DropActionID> enabled = m_service ? m_service->settings()->enabledActions() : QList<DropActionID>();
    QVariantList flags;
    for (DropActionID id : DropActions::allCases())
        flags << enabled.contains(id);
    return flags;
}

QStringList DropActionsPaneState::formatLabels() const
{
    return {QStringLiteral("PNG"), QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("BMP")};
}

QStringList DropActionsPaneState::formatValues() const
{
    // Keeps the order of formatLabels(): a stored "jpg" gives formatIndex() 1, which is the label
    // "JPEG".
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tiff"), QStringLiteral("bmp")};
}

int DropActionsPaneState::formatIndex() const
{
    return m_service ? int(formatValues().indexOf(m_service->settings()->imageConvertFormat())) : -1;
}

void DropActionsPaneState::chooseFolder(Folder folder)
{
    if (!m_context)
        return;
    // The service is checked in setFolder(), after the dialog has returned.
    const QString path = m_context->chooseFolder();
    if (!path.isEmpty())
        setFolder(folder, path);
}

void DropActionsPaneState::setFolder(Folder folder, const QString &path)
{
    if (!m_service)
        return;
    switch (folder) {
    case ShelfFolder:
        m_service->settings()->setShelfFolder(path);
        break;
    case CopyFolder:
        m_service->settings()->setCopyFolder(path);
        break;
    case MoveFolder:
        m_service->settings()->setMoveFolder(path);
        break;
    }
}

void DropActionsPaneState::setFormat(const QString &value)
{
    // Only the exact strings of formatValues() are stored: "jpg" is taken, "jpeg" is ignored.
    if (m_service && formatValues().contains(value))
        m_service->settings()->setImageConvertFormat(value);
}

void DropActionsPaneState::setActionEnabled(const QString &raw, bool on)
{
    const auto id = DropActions::fromRawValue(raw);
    if (!m_service || !id)
        return;
    // Edits a copy and stores it whole. From [a, b], switching a off gives [b], and switching it
    // on again gives [b, a].
    QList<DropActionID> list = m_service->settings()->enabledActions();
    if (on)
        list.append(*id);
    else
        list.removeAll(*id);
    m_service->settings()->setEnabledActions(list);
}

QString DropActionsPaneState::title(const QString &raw)
{
    const auto id = DropActions::fromRawValue(raw);
    return id ? DropActions::title(*id) : QString();
}

QString DropActionsPaneState::icon(const QString &raw)
{
    const auto id = DropActions::fromRawValue(raw);
    return id ? DropActions::icon(*id) : QString();
}

QString DropActionsPaneState::folderName(const QString &path)
{
    return PrefsFormat::folderName(path);
}
