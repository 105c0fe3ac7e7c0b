/*
 * Keeps the notch's settings and profiles in step with the settings store and turns them into one
 * overlay window controller per screen. A setter writes its field, stores it, signals and asks for
 * a rebuild; the zero-interval timer gathers such requests, and applyNotch() then closes the old
 * controllers and creates new ones from a snapshot of the fields. followStore() takes the opposite
 * way, from the store into the fields, and writes nothing back. Profiles hold only the widgets of
 * the five zones, and applying one goes through the same zone setters.
 */
#include "NotchManager.h"

#include "OverlayNotice.h"
#include "SettingsStore.h"

#include <QUuid>

#include <cmath>

namespace {
// Reading, writing and followStore() share these names. Changing one would leave the value a user
// has stored under the old name unread.
const auto kIsEnabled = QStringLiteral("isEnabled");
const auto kNotchWidth = QStringLiteral("notchWidth");
const auto kNotchHeight = QStringLiteral("notchHeight");
const auto kCornerRadius = QStringLiteral("cornerRadius");
const auto kExpandedTopPadding = QStringLiteral("expandedTopPadding");
const auto kProfiles = QStringLiteral("notchProfiles");
const auto kActiveProfileIndex = QStringLiteral("activeProfileIndex");

// The zone arrays here and below are indexed by Zone, and all of them must keep the same order. An
// entry out of place would store one zone under another's key or send the wrong signal.
const std::array<QString, NotchManager::ZoneCount> kZoneWidthKeys{QStringLiteral("farLeftZoneWidth"),
                                                                  QStringLiteral("leftZoneWidth"),
                                                                  QStringLiteral("centerZoneWidth"),
                                                                  QStringLiteral("rightZoneWidth"),
                                                                  QStringLiteral("farRightZoneWidth")};
const std::array<QString, NotchManager::ZoneCount> kWidgetKeys{QStringLiteral("farLeftWidget"),
                                                               QStringLiteral("leftWidget"),
                                                               QStringLiteral("centerWidget"),
                                                               QStringLiteral("rightWidget"),
                                                               QStringLiteral("farRightWidget")};
// Used when a zone has no stored text or a text that names no widget: an unknown name in the left
// zone gives Media.
constexpr std::array<NotchWidgetType, NotchManager::ZoneCount> kWidgetDefaults{NotchWidgetType::None,
                                                                               NotchWidgetType::Media,
                                                                               NotchWidgetType::None,
                                                                               NotchWidgetType::None,
                                                                               NotchWidgetType::Clock};

using Changed = void (NotchManager::*)();
// Each zone has a signal of its own; these member pointers let the loops and the zone setters pick
// it by index.
constexpr std::array<Changed, NotchManager::ZoneCount> kZoneWidthChanged{&NotchManager::farLeftZoneWidthChanged,
                                                                         &NotchManager::leftZoneWidthChanged,
                                                                         &NotchManager::centerZoneWidthChanged,
                                                                         &NotchManager::rightZoneWidthChanged,
                                                                         &NotchManager::farRightZoneWidthChanged};
constexpr std::array<Changed, NotchManager::ZoneCount> kWidgetChanged{&NotchManager::farLeftWidgetChanged,
                                                                      &NotchManager::leftWidgetChanged,
                                                                      &NotchManager::centerWidgetChanged,
                                                                      &NotchManager::rightWidgetChanged,
                                                                      &NotchManager::farRightWidgetChanged};

// A stored number, else the default. The settings file can be edited by
// hand, and a NaN or infinite size would reach the window geometry.
double readNumber(const SettingsStore &store, const QString &key, double fallback)
{
    // Only absent and non-finite values are replaced; a finite number is returned as stored.
    const auto v = store.number(key);
    return v && std::isfinite(*v) ? *v : fallback;
}

// Lists a profile's fields in zone order, so that the result can be indexed by Zone.
std::array<NotchWidgetType, NotchManager::ZoneCount> widgetsOf(const NotchProfile &p)
{
    return {p.farLeftWidget, p.leftWidget, p.centerWidget, p.rightWidget, p.farRightWidget};
}
} // namespace

NotchManager::NotchManager(SettingsStore &store, const NotchServices &services, NotchWindowControllerFactory &windows,
                           ScreenList &screens, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_windows(windows)
    , m_screens(screens)
    , m_services(services)
{
    // The table is this object's own copy. With the pointer set here, every controller gets the
    // same drag session, and all windows show the same drag.
    m_services.dragSession = &m_dragSession;

    // Many assignments in one turn (a slider drag, "Reset", a profile
    // switch, several screen signals) give one rebuild at its end.
    m_applyTimer.setSingleShot(true);
    m_applyTimer.setInterval(0);
    connect(&m_applyTimer, &QTimer::timeout, this, &NotchManager::applyNotch);

    // Fills the fields without signals and without a rebuild; windows come only when applyNotch()
    // runs.
    readSettings();
}

NotchManager::~NotchManager()
{
    // The controllers hold the drag session, which goes with this object.
    closeAllControllers();
}

void NotchManager::readSettings()
{
    // The defaults here and in followStore() must agree. Otherwise a key removed while Brimlet
    // runs would give one value now and another at the next start.
    m_isEnabled = m_store.boolValue(kIsEnabled).value_or(true);
    m_notchWidth = readNumber(m_store, kNotchWidth, 200);
    m_notchHeight = readNumber(m_store, kNotchHeight, 36);
    m_cornerRadius = readNumber(m_store, kCornerRadius, 10);
    m_expandedTopPadding = readNumber(m_store, kExpandedTopPadding, 20);
    for (int z = 0; z < ZoneCount; ++z)
        m_zoneWidths[z] = readNumber(m_store, kZoneWidthKeys[z], 1.0);
    for (int z = 0; z < ZoneCount; ++z) {
        const auto text = m_store.textReading(kWidgetKeys[z]);
        const auto kind = text ? NotchWidgetTypes::fromRawValue(*text) : std::nullopt;
        m_widgets[z] = kind.value_or(kWidgetDefaults[z]);
    }

    // Set when the stored list is missing or can't be decoded. The built-in profiles then take its
    // place, and the widgets of the first one replace the zone widgets read just above, both in
    // memory and in the store.
    bool seeded = false;
    const auto stored = m_store.data(kProfiles);
    const auto decoded = stored ? NotchProfile::decodeList(*stored) : std::nullopt;
    if (decoded) {
        m_profiles = *decoded;
    } else {
        m_profiles = NotchProfile::builtIns();
        m_widgets = widgetsOf(m_profiles.first());
        for (int z = 0; z < ZoneCount; ++z)
            m_store.setString(kWidgetKeys[z], NotchWidgetTypes::rawValue(m_widgets[z]));
        seeded = true;
    }

    // Checked as a 64-bit number before it is narrowed, so a huge value can't wrap into the valid
    // range. With 3 profiles a stored 5 or -1 gives 0.
    const qint64 index = m_store.integerReading(kActiveProfileIndex).value_or(0);
    m_activeProfileIndex = index >= 0 && index < m_profiles.size() ? int(index) : 0;

    // Storing the seeded list at once keeps the seeding from running again
    // at the next start over the zones the user has chosen since.
    if (seeded)
        saveProfiles();
}

// Rereads only the named keys. A value equal to the one held gives neither a signal nor a rebuild,
// and a named key that is gone from the store falls back to its default. All changes of one call
// share a single rebuild.
void NotchManager::followStore(const QStringList &keys)
{
    bool rebuild = false;
    if (keys.contains(kIsEnabled)) {
        const bool v = m_store.boolValue(kIsEnabled).value_or(true);
        if (v != m_isEnabled) {
            m_isEnabled = v;
            Q_EMIT isEnabledChanged();
            rebuild = true;
        }
    }
    // Takes the field by reference, so one body serves the four sizes and the five zone widths.
    // The field is written before the signal, for slots that read it back.
    const auto followNumber = [&](double &field, const QString &key, double fallback, Changed changed) {
        if (!keys.contains(key))
            return;
        const double v = readNumber(m_store, key, fallback);
        if (v == field)
            return;
        field = v;
        Q_EMIT(this->*changed)();
        rebuild = true;
    };
    followNumber(m_notchWidth, kNotchWidth, 200, &NotchManager::notchWidthChanged);
    followNumber(m_notchHeight, kNotchHeight, 36, &NotchManager::notchHeightChanged);
    followNumber(m_cornerRadius, kCornerRadius, 10, &NotchManager::cornerRadiusChanged);
    followNumber(m_expandedTopPadding, kExpandedTopPadding, 20, &NotchManager::expandedTopPaddingChanged);
    for (int z = 0; z < ZoneCount; ++z) {
        followNumber(m_zoneWidths[z], kZoneWidthKeys[z], 1.0, kZoneWidthChanged[z]);
        if (!keys.contains(kWidgetKeys[z]))
            continue;
        const auto text = m_store.textReading(kWidgetKeys[z]);
        const auto kind = (text ? NotchWidgetTypes::fromRawValue(*text) : std::nullopt).value_or(kWidgetDefaults[z]);
        if (kind != m_widgets[z]) {
            m_widgets[z] = kind;
            Q_EMIT(this->*kWidgetChanged[z])();
            rebuild = true;
        }
    }

    // A list that can't be decoded leaves the present profiles alone; only the start seeds the
    // built-in ones. A new list by itself asks for no rebuild, since the windows are drawn from
    // the zone widgets, which have keys of their own.
    bool profilesFollowed = false;
    if (keys.contains(kProfiles)) {
        const auto stored = m_store.data(kProfiles);
        const auto decoded = stored ? NotchProfile::decodeList(*stored) : std::nullopt;
        if (decoded && *decoded != m_profiles) {
            m_profiles = *decoded;
            Q_EMIT profilesChanged();
            profilesFollowed = true;
        }
    }
    // A new list has the index checked again even when its key isn't named, because the old index
    // may lie past the new end: index 4 with a list cut to 3 becomes 0. The corrected index is not
    // stored.
    if (profilesFollowed || keys.contains(kActiveProfileIndex)) {
        const qint64 index = m_store.integerReading(kActiveProfileIndex).value_or(0);
        const int active = index >= 0 && index < m_profiles.size() ? int(index) : 0;
        if (active != m_activeProfileIndex)
            setActiveProfileIndex(active);
    }
    if (rebuild)
        scheduleApplyNotch();
}

// Like the other setters, it stores, signals and asks for a rebuild even when the value is the
// same.
void NotchManager::setIsEnabled(bool v)
{
    m_isEnabled = v;
    m_store.setBool(kIsEnabled, v);
    Q_EMIT isEnabledChanged();
    scheduleApplyNotch();
}

// The common path of the four sizes. The signal comes after both writes, so a slot finds the new
// value in the field and in the store.
void NotchManager::setDimension(double &field, const QString &key, double v, void (NotchManager::*changed)())
{
    field = v;
    m_store.setDouble(key, v);
    Q_EMIT(this->*changed)();
    scheduleApplyNotch();
}

void NotchManager::setNotchWidth(double v)
{
    setDimension(m_notchWidth, kNotchWidth, v, &NotchManager::notchWidthChanged);
}

void NotchManager::setNotchHeight(double v)
{
    setDimension(m_notchHeight, kNotchHeight, v, &NotchManager::notchHeightChanged);
}

void NotchManager::setCornerRadius(double v)
{
    setDimension(m_cornerRadius, kCornerRadius, v, &NotchManager::cornerRadiusChanged);
}

void NotchManager::setExpandedTopPadding(double v)
{
    setDimension(m_expandedTopPadding, kExpandedTopPadding, v, &NotchManager::expandedTopPaddingChanged);
}

// The width is stored and signalled at once; just the rebuild is held back while m_suppressApply
// is set.
void NotchManager::setZoneWidth(Zone zone, double v)
{
    m_zoneWidths[zone] = v;
    m_store.setDouble(kZoneWidthKeys[zone], v);
    Q_EMIT(this->*kZoneWidthChanged[zone])();
    if (!m_suppressApply)
        scheduleApplyNotch();
}

void NotchManager::setZoneWidget(Zone zone, NotchWidgetType kind)
{
    m_widgets[zone] = kind;
    m_store.setString(kWidgetKeys[zone], NotchWidgetTypes::rawValue(kind));
    Q_EMIT(this->*kWidgetChanged[zone])();
    if (!m_suppressApply)
        scheduleApplyNotch();
}

// Text that names no widget is ignored, and the zone keeps the widget it has.
void NotchManager::setZoneWidgetRaw(Zone zone, const QString &raw)
{
    if (const auto kind = NotchWidgetTypes::fromRawValue(raw))
        setZoneWidget(zone, *kind);
}

QStringList NotchManager::profileNames() const
{
    QStringList names;
    names.reserve(m_profiles.size());
    for (const NotchProfile &p : m_profiles)
        names << p.name;
    return names;
}

// Changes the field and signals, no more. It checks no range and doesn't store, so callers pass a
// valid index and save it themselves where it has to last.
void NotchManager::setActiveProfileIndex(int index)
{
    m_activeProfileIndex = index;
    Q_EMIT activeProfileIndexChanged();
}

// Copies the profile's widgets into the zones and stores them there, so later changes to a zone
// don't alter the profile. Sizes and zone widths stay as they are. An index out of range changes
// nothing.
void NotchManager::applyProfile(int index)
{
    if (index < 0 || index >= m_profiles.size())
        return;
    setActiveProfileIndex(index);
    m_store.setInteger(kActiveProfileIndex, index);

    const auto widgets = widgetsOf(m_profiles.at(index));
    // Five setters follow, each of which would ask for a rebuild. They still store and signal one
    // by one, and the single request comes after the flag is cleared.
    m_suppressApply = true;
    for (int z = 0; z < ZoneCount; ++z)
        setZoneWidget(Zone(z), widgets[z]);
    m_suppressApply = false;
    scheduleApplyNotch();
}

// Takes the present widgets of the five zones, not the widths, and makes the new profile the
// active one. No rebuild is needed, as the windows already show these widgets.
void NotchManager::saveCurrentAsProfile(const QString &name)
{
    m_profiles.append(NotchProfile{QUuid::createUuid(), name, m_widgets[FarLeft], m_widgets[Left], m_widgets[Center],
                                   m_widgets[Right], m_widgets[FarRight]});
    Q_EMIT profilesChanged();
    // The profile is appended before this, so the index is valid when the signal goes out.
    setActiveProfileIndex(int(m_profiles.size()) - 1);
    saveProfiles();
}

// The list and the index are stored together, because the index has a meaning only within that
// list.
void NotchManager::saveProfiles()
{
    m_store.setData(kProfiles, NotchProfile::encodeList(m_profiles));
    m_store.setInteger(kActiveProfileIndex, m_activeProfileIndex);
}

// The last profile can't be deleted, so a deletion never empties the list. The new index is held
// inside the shorter list: with 3 profiles and the last one active, deleting it gives min(1, 2) =
// 1. The zones keep their widgets, so the windows aren't rebuilt.
void NotchManager::deleteProfile(int index)
{
    if (index < 0 || index >= m_profiles.size() || m_profiles.size() < 2)
        return;
    m_profiles.removeAt(index);
    Q_EMIT profilesChanged();
    // The index is not shifted: removing a profile before the active one
    // marks the one that followed it.
    setActiveProfileIndex(std::max(0, std::min(int(m_profiles.size()) - 1, m_activeProfileIndex)));
    saveProfiles();
}

// Profiles are addressed by index, so two of them may carry the same name.
void NotchManager::renameProfile(int index, const QString &name)
{
    if (index < 0 || index >= m_profiles.size())
        return;
    m_profiles[index].name = name;
    Q_EMIT profilesChanged();
    saveProfiles();
}

// A copy of the fields at this moment. Later changes reach a window only through another rebuild.
// The start notice is left for applyNotch() to fill in.
NotchWindowConfig NotchManager::windowConfig() const
{
    NotchWindowConfig config;
    config.notchWidth = m_notchWidth;
    config.notchHeight = m_notchHeight;
    config.cornerRadius = m_cornerRadius;
    config.expandedTopPadding = m_expandedTopPadding;
    config.widgets = m_widgets;
    config.zoneWidths = m_zoneWidths;
    return config;
}

// A running timer is left alone: starting it again would push the rebuild back with every further
// change.
void NotchManager::scheduleApplyNotch()
{
    if (!m_applyTimer.isActive())
        m_applyTimer.start();
}

// Builds from nothing each time, whatever has changed. When the notch is disabled it only closes
// the windows, and notchApplied is sent in both cases.
void NotchManager::applyNotch()
{
    // A rebuild now makes any pending one redundant: it reads the same values.
    m_applyTimer.stop();
    closeAllControllers();
    const QList<QScreen *> screens = m_screens.screens();
    // The old windows are gone with their strips: the new ones say what
    // changed, so the notice is seen.
    const QString screenNotice = OverlayNotice::screenNotice(m_builtScreenCount, int(screens.size()));
    // Updated even while disabled, so the next notice compares with the latest count of screens
    // and not with the one last shown.
    m_builtScreenCount = int(screens.size());
    if (m_isEnabled) {
        NotchWindowConfig config = windowConfig();
        config.startNotice = screenNotice;
        for (QScreen *screen : screens) {
            // The factory may give no controller for a screen; that screen is passed over and the
            // others still get theirs.
            if (auto controller = m_windows.create(screen, config, m_services))
                m_controllers.push_back(std::move(controller));
        }
    }
    Q_EMIT notchApplied();
}

void NotchManager::closeAllControllers()
{
    // Taken out first, so a close that re-enters finds an empty list.
    std::vector<std::unique_ptr<OverlayController>> old;
    old.swap(m_controllers);
    // All are closed before any is destroyed: the objects themselves go with `old` at the end of
    // the function.
    for (const auto &controller : old)
        controller->close();
}
