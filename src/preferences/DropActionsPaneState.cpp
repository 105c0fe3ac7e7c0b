#include "DropActionsPaneState.h"

#include "DropActionsService.h"
#include "PrefsFormat.h"

DropActionsPaneState::DropActionsPaneState(QObject *parent)
    : QObject(parent)
{
}

QObject *DropActionsPaneState::service() const
{
    return m_service;
}

void DropActionsPaneState::setService(QObject *service)
{
    auto *s = qobject_cast<DropActionsService *>(service);
    if (m_service == s)
        return;
    if (m_service)
        disconnect(m_service, nullptr, this, nullptr);
    m_service = s;
    if (m_service)
        connect(m_service, &DropActionsService::enabledActionsChanged, this, &DropActionsPaneState::enabledFlagsChanged);
    Q_EMIT serviceChanged();
    Q_EMIT enabledFlagsChanged();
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
    const QList<DropActionID> enabled = m_service ? m_service->enabledActions() : QList<DropActionID>();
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
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("tiff"), QStringLiteral("bmp")};
}

void DropActionsPaneState::setActionEnabled(const QString &raw, bool on)
{
    const auto id = DropActions::fromRawValue(raw);
    if (!m_service || !id)
        return;
    QList<DropActionID> list = m_service->enabledActions();
    if (on)
        list.append(*id);
    else
        list.removeAll(*id);
    m_service->setEnabledActions(list);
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
