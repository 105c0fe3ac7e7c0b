/*
 * Converts profiles to JSON and back and supplies the built-in ones. A list is encoded by
 * appending each profile's object to an array; decoding runs the elements through the same object
 * reader and gives up on the first that fails, so no partly read list gets out. Widgets pass
 * through NotchWidgetTypes as raw strings.
 */
#include "NotchProfile.h"

#include "StoredJson.h"

namespace {
// Writing and reading share these keys. Since a missing one fails the profile, changing a text
// here makes lists stored earlier undecodable.
const auto kId = QStringLiteral("id");
const auto kName = QStringLiteral("name");
const auto kFarLeft = QStringLiteral("farLeftWidget");
const auto kLeft = QStringLiteral("leftWidget");
const auto kCenter = QStringLiteral("centerWidget");
const auto kRight = QStringLiteral("rightWidget");
const auto kFarRight = QStringLiteral("farRightWidget");
} // namespace

QJsonObject NotchProfile::toJson() const
{
    return QJsonObject{
        {kId, StoredJson::uuidText(id)},
        {kName, name},
        {kFarLeft, NotchWidgetTypes::toJson(farLeftWidget)},
        {kLeft, NotchWidgetTypes::toJson(leftWidget)},
        {kCenter, NotchWidgetTypes::toJson(centerWidget)},
        {kRight, NotchWidgetTypes::toJson(rightWidget)},
        {kFarRight, NotchWidgetTypes::toJson(farRightWidget)},
    };
}

std::optional<NotchProfile> NotchProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto id = StoredJson::uuid(o, kId);
    const auto name = StoredJson::string(o, kName);
    const auto farLeft = NotchWidgetTypes::fromJson(o.value(kFarLeft));
    const auto left = NotchWidgetTypes::fromJson(o.value(kLeft));
    const auto center = NotchWidgetTypes::fromJson(o.value(kCenter));
    const auto right = NotchWidgetTypes::fromJson(o.value(kRight));
    const auto farRight = NotchWidgetTypes::fromJson(o.value(kFarRight));
    // A missing widget key reads as an undefined value, which is not a string, and fails here; an
    // unknown widget string has already become None and passes.
    if (!id || !name || !farLeft || !left || !center || !right || !farRight)
        return std::nullopt;
    // Filled by position, in the order the members are declared. The five widgets share a type, so
    // swapping two would still compile.
    return NotchProfile{*id, *name, *farLeft, *left, *center, *right, *farRight};
}

QByteArray NotchProfile::encodeList(const QList<NotchProfile> &profiles)
{
    QJsonArray array;
    for (const NotchProfile &p : profiles)
        array.append(p.toJson());
    return StoredJson::compact(array);
}

std::optional<QList<NotchProfile>> NotchProfile::decodeList(const QByteArray &bytes)
{
    const auto array = StoredJson::parseArray(bytes);
    if (!array)
        return std::nullopt;
    QList<NotchProfile> profiles;
    profiles.reserve(array->size());
    for (const QJsonValue &v : *array) {
        auto p = fromJson(v);
        if (!p)
            return std::nullopt;
        profiles.append(std::move(*p));
    }
    // An empty array gives a present but empty list, distinct from absent.
    return profiles;
}

const QList<NotchProfile> &NotchProfile::builtIns()
{
    using K = NotchWidgetType;
    // The ids are random, so they hold within one run but differ in the next. Widgets run from far
    // left to far right: "Focus" starts with Clock and ends with Bluetooth.
    static const QList<NotchProfile> list{
        {QUuid::createUuid(), QStringLiteral("Default"), K::Media, K::Pomodoro, K::Weather, K::SystemMonitor,
         K::DropActions},
        {QUuid::createUuid(), QStringLiteral("Focus"), K::Clock, K::Pomodoro, K::DayProgress, K::Todo, K::Bluetooth},
        {QUuid::createUuid(), QStringLiteral("System"), K::Clock, K::Network, K::Volume, K::SystemMonitor,
         K::Bluetooth},
        {QUuid::createUuid(), QStringLiteral("Minimal"), K::None, K::Quote, K::Clock, K::DayProgress, K::None},
    };
    return list;
}
