#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// Dragged URLs come from other clients, so only plain local files count.
namespace UriList {
// A file: URL with an empty or "localhost" host and an absolute path that
// does not start with "//" (a network path) or hold a NUL, %2F-escaped or not.
bool isLocalFile(const QUrl &url);
QList<QUrl> localFiles(const QList<QUrl> &urls);
// text/uri-list (RFC 2483): one URI per line, CRLF or LF, '#' lines are
// comments. Gives the local file URLs only.
QList<QUrl> parseLocalFiles(const QByteArray &data);
} // namespace UriList
