#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The release feed: one small JSON document naming the latest release,
// {"version": "1.2.0", "build": "57", "notes": "...", "releasePage": "https://..."}.
// Only "version" is required; unknown members are ignored.
struct UpdateFeedEntry {
    QString version;
    QString build;
    // Plain text, shown as is.
    QString notes;
    // Always https; empty when the feed gave none or an unsafe one.
    QUrl releasePage;
};

namespace UpdateFeed {
// Longest notes text kept, in characters.
inline constexpr int kMaxNotesChars = 4000;

std::optional<UpdateFeedEntry> parse(const QByteArray &json);
// Dotted decimal components ("1.10.2"); anything else gives nothing.
std::optional<QList<int>> versionComponents(const QString &version);
// -1, 0 or 1, missing components counting as 0 ("1.0" == "1.0.0");
// nothing when either side is not a dotted decimal version.
std::optional<int> compareVersions(const QString &a, const QString &b);
// Whether `entry` is a later release than the running one: a higher
// version, or the same version with a higher numeric build. Anything that
// cannot be compared is not newer.
bool isNewer(const UpdateFeedEntry &entry, const QString &currentVersion, const QString &currentBuild);
} // namespace UpdateFeed
