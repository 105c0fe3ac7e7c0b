#pragma once

#include "DropActionID.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The user's drop-action settings as stored under "drop_actions_config_v1".
struct DropConfig {
    QList<DropActionID> enabledActions;
    // Absolute, cleaned paths without a trailing slash.
    QString shelfFolder;
    QString copyFolder;
    QString moveFolder;
    QString imageConvertFormat;

    bool operator==(const DropConfig &) const = default;
};

namespace DropConfigCodec {

inline const QString kConfigKey = QStringLiteral("drop_actions_config_v1");

// The settings on first start: the shelf inside the desktop folder, copies
// and moves into the desktop folder itself.
DropConfig defaults(const QString &desktopFolder);

QByteArray encode(const DropConfig &config);

// Reads the record member by member, so one bad member (an action from a
// newer version, a relative path) costs only that member: unknown actions
// are skipped, duplicates kept once, a member that is missing, of the wrong
// type or not an absolute path takes its value from `fallback`. Gives
// nothing when the bytes are not a JSON object at all.
std::optional<DropConfig> decode(const QByteArray &bytes, const DropConfig &fallback);

} // namespace DropConfigCodec
