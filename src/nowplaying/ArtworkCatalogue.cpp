/*
 * Builds the catalogue's search request, picks a cover address out of the answer and decides
 * whether an address may be fetched. It does no network work and keeps no state.
 */
#include "ArtworkCatalogue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QUrl ArtworkCatalogue::defaultBaseUrl()
{
    return QUrl(QStringLiteral("https://itunes.apple.com"));
}

QString ArtworkCatalogue::lookupKey(const QString &title, const QString &artist)
{
    return title + QLatin1Char('|') + artist;
}

QUrl ArtworkCatalogue::searchUrl(const QUrl &base, const QString &title, const QString &artist)
{
    QString path = base.path();
    // A base path of "/api/" or "/api" both give "/api/search".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QByteArray term = QUrl::toPercentEncoding(artist + QLatin1Char(' ') + title);
    QUrl url = base;
    url.setPath(path + QStringLiteral("/search"));
    // StrictMode takes the escapes as written, so an encoded ampersand (%26) stays part of the
    // term.
    url.setQuery(QString::fromLatin1("term=" + term + "&entity=song&limit=3"), QUrl::StrictMode);
    return url;
}

std::optional<QString> ArtworkCatalogue::artworkUrl(const QByteArray &searchAnswer)
{
    const QJsonDocument doc = QJsonDocument::fromJson(searchAnswer);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue results = doc.object().value(QLatin1String("results"));
    if (!results.isArray() || results.toArray().isEmpty())
        return std::nullopt;
    const QJsonArray array = results.toArray();
    // One element that is not an object rejects the whole answer, though only the first is used.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    const QJsonValue art = array.first().toObject().value(QLatin1String("artworkUrl100"));
    if (!art.isString())
        return std::nullopt;
    QString url = art.toString();
    // An address without this size marker is returned unchanged.
    url.replace(QStringLiteral("100x100bb"), QStringLiteral("600x600bb"));
    return url;
}

bool ArtworkCatalogue::isAllowedArtworkUrl(const QUrl &url, const QUrl &base)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // port() is -1 when none is written, so an explicit default port does not match an omitted
    // one.
    return url.scheme() == base.scheme() && url.host() == base.host() && url.port() == base.port();
}
