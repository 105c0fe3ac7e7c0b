/*
 * Checks the Widgets pane's edits and passes them to the manager, and supplies the names and texts
 * the pane shows. Zones come in as plain integers and kinds as raw strings, so both are validated
 * before use. The manager is held by a guarded pointer, and edits do nothing once it is gone.
 */
#include "WidgetsPaneState.h"

#include "NotchManager.h"
#include "NotchWidgetType.h"
#include "PrefsFormat.h"

namespace {
bool validZone(int zone)
{
    // Must hold before an integer is cast to NotchManager::Zone.
    return zone >= 0 && zone < NotchManager::ZoneCount;
}
} // namespace

WidgetsPaneState::WidgetsPaneState(QObject *parent)
    : QObject(parent)
{
}

void WidgetsPaneState::setManager(NotchManager *manager)
{
    if (m_manager == manager)
        return;
    m_manager = manager;
    Q_EMIT managerChanged();
}

QStringList WidgetsPaneState::zoneCaptions() const
{
    // The three per-zone lists share one index and must stay in step: 2 is "Center",
    // "centerWidget" and "centerZoneWidth".
    return {QStringLiteral("Far Left"), QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right"),
            QStringLiteral("Far Right")};
}

QStringList WidgetsPaneState::widgetProperties() const
{
    return {QStringLiteral("farLeftWidget"), QStringLiteral("leftWidget"), QStringLiteral("centerWidget"),
            QStringLiteral("rightWidget"), QStringLiteral("farRightWidget")};
}

QStringList WidgetsPaneState::widthProperties() const
{
    return {QStringLiteral("farLeftZoneWidth"), QStringLiteral("leftZoneWidth"), QStringLiteral("centerZoneWidth"),
            QStringLiteral("rightZoneWidth"), QStringLiteral("farRightZoneWidth")};
}

QStringList WidgetsPaneState::paletteKinds() const
{
    QStringList kinds;
    for (NotchWidgetType kind : NotchWidgetTypes::allCases()) {
        // None means an empty zone, which clearZone() sets, so it is not offered for dragging.
        if (kind != NotchWidgetType::None)
            kinds << NotchWidgetTypes::rawValue(kind);
    }
    return kinds;
}

void WidgetsPaneState::dropText(int zone, const QVariant &text)
{
    // The type is tested because toString() would also turn a number into text.
    if (!validZone(zone) || text.typeId() != QMetaType::QString)
        return;
    const auto kind = NotchWidgetTypes::fromRawValue(text.toString());
    if (!kind)
        return;
    // The drop is answered first; the zone changes on the next turn.
    QMetaObject::invokeMethod(
        this,
        [this, zone, k = *kind] {
            // Checked here rather than before queuing, since the manager may be destroyed in
            // between. If this object goes first, Qt discards the queued call.
            if (m_manager)
                m_manager->setZoneWidget(NotchManager::Zone(zone), k);
        },
        Qt::QueuedConnection);
}

void WidgetsPaneState::clearZone(int zone)
{
    if (m_manager && validZone(zone))
        m_manager->setZoneWidget(NotchManager::Zone(zone), NotchWidgetType::None);
}

void WidgetsPaneState::resetZoneWidths()
{
    if (!m_manager)
        return;
    for (int zone = 0; zone < NotchManager::ZoneCount; ++zone)
        m_manager->setZoneWidth(NotchManager::Zone(zone), 1.0);
}

void WidgetsPaneState::setZoneWidth(int zone, double value)
{
    // 1.23 becomes 1.25, 0.1 is raised to 0.3, and a value that is not finite becomes 1.0.
    if (m_manager && validZone(zone))
        m_manager->setZoneWidth(NotchManager::Zone(zone), PrefsFormat::snapWeight(value));
}

QString WidgetsPaneState::zoneKind(int zone) const
{
    if (!m_manager || !validZone(zone))
        return QString();
    return NotchWidgetTypes::rawValue(m_manager->zoneWidget(NotchManager::Zone(zone)));
}

QString WidgetsPaneState::formatWeight(double v)
{
    // One decimal is coarser than the slider's grid: 0.35 shows as "0.3×", because its binary
    // value lies just below 0.35.
    return PrefsFormat::weight(v);
}

QString WidgetsPaneState::displayName(const QString &raw)
{
    const auto kind = NotchWidgetTypes::fromRawValue(raw);
    return kind ? NotchWidgetTypes::displayName(*kind) : QString();
}

QString WidgetsPaneState::icon(const QString &raw)
{
    const auto kind = NotchWidgetTypes::fromRawValue(raw);
    return kind ? NotchWidgetTypes::icon(*kind) : QString();
}
