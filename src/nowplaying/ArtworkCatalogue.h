#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The music-catalogue search behind missing cover art: request, answer and
// which artwork addresses may be downloaded.
namespace ArtworkCatalogue {
// The public search service.
QUrl defaultBaseUrl();
// "title|artist"; a key that starts with "|" is never looked up.
QString lookupKey(const QString &title, const QString &artist);
// <base>/search?term=<artist title>&entity=song&limit=3, the term encoded
// as one query component, so no character in it can add a parameter.
QUrl searchUrl(const QUrl &base, const QString &title, const QString &artist);
// The first result's "artworkUrl100" at 600x600, from a search answer.
std::optional<QString> artworkUrl(const QByteArray &searchAnswer);
// Artwork is fetched over https only, or from the catalogue's own origin.
bool isAllowedArtworkUrl(const QUrl &url, const QUrl &base);
} // namespace ArtworkCatalogue
