/*
 * Turns the release feed's JSON into an entry and decides whether that entry is later than the
 * running build. Both steps rest on the same strict splitting of dotted versions: parse refuses a
 * feed whose version does not split, and isNewer answers false when either side does not. The
 * functions keep no state and report failure through an empty optional or false.
 */
#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace UpdateFeed {

std::optional<QList<int>> versionComponents(const QString &version)
{
    if (version.isEmpty())
        return std::nullopt;
    QList<int> parts;
    for (const QString &part : version.split(QLatin1Char('.'))) {
        // An empty part comes from a leading, doubled or trailing dot, so "1..2" and "1.2." give
        // nothing. At most nine digits keeps each part within int, since 999999999 still fits.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        parts << part.toInt();
    }
    return parts;
}

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    const auto pa = versionComponents(a);
    const auto pb = versionComponents(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    // The first differing part decides, compared as a number: "1.10" against "1.9" gives 1 because
    // 10 > 9, although it would sort lower as text.
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < pa->size() ? pa->at(i) : 0;
        const int y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isNewer(const UpdateFeedEntry &entry, const QString &currentVersion, const QString &currentBuild)
{
    const auto order = compareVersions(entry.version, currentVersion);
    if (!order)
        return false;
    if (*order != 0)
        return *order > 0;
    // Same version: only a numeric build on both sides can tell.
    bool okNew = false;
    bool okCur = false;
    const qlonglong newBuild = entry.build.toLongLong(&okNew);
    const qlonglong curBuild = currentBuild.toLongLong(&okCur);
    // An empty or non-numeric build fails its conversion, and then the same version does not count
    // as newer.
    return okNew && okCur && newBuild > curBuild;
}

std::optional<UpdateFeedEntry> parse(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue version = o.value(QLatin1String("version"));
    if (!version.isString() || !versionComponents(version.toString()))
        return std::nullopt;

    UpdateFeedEntry entry;
    entry.version = version.toString();
    const QJsonValue build = o.value(QLatin1String("build"));
    // The build may be quoted or bare: "57" and 57 both end as the text "57". Other types leave it
    // empty without rejecting the feed.
    if (build.isString())
        entry.build = build.toString();
    else if (build.isDouble())
        entry.build = QString::number(build.toInteger());
    const QJsonValue notes = o.value(QLatin1String("notes"));
    if (notes.isString())
        entry.notes = notes.toString().left(kMaxNotesChars);
    const QJsonValue page = o.value(QLatin1String("releasePage"));
    if (page.isString()) {
        const QUrl url(page.toString(), QUrl::StrictMode);
        // Opened in the browser: only a well-formed https address.
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            entry.releasePage = url;
    }
    return entry;
}

} // namespace UpdateFeed
