#pragma once

#include "NotchWidgetType.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// A named set of five zone widgets. Widths and dimensions are not part of it.
struct NotchProfile {
    QUuid id;
    QString name;
    NotchWidgetType farLeftWidget = NotchWidgetType::None;
    NotchWidgetType leftWidget = NotchWidgetType::None;
    NotchWidgetType centerWidget = NotchWidgetType::None;
    NotchWidgetType rightWidget = NotchWidgetType::None;
    NotchWidgetType farRightWidget = NotchWidgetType::None;

    bool operator==(const NotchProfile &) const = default;

    QJsonObject toJson() const;
    // All seven keys are required; see NotchWidgetTypes::fromJson for widgets.
    static std::optional<NotchProfile> fromJson(const QJsonValue &value);

    static QByteArray encodeList(const QList<NotchProfile> &profiles);
    // Absent when the bytes are not a JSON array or any element fails.
    static std::optional<QList<NotchProfile>> decodeList(const QByteArray &bytes);

    // The four built-ins, created once per process with fresh ids.
    static const QList<NotchProfile> &builtIns();
};
