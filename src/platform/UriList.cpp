#include "UriList.h"

namespace UriList {

namespace {
// The path a local file URL names, or nothing. "//" at the start is a
// network path to QUrl::fromLocalFile (and to the file system's users),
// however it was written: "file:////host/x", "file:///%2Fhost/x".
QString localPath(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return {};
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")) || path.contains(QChar(0)))
        return {};
    return path;
}
} // namespace

bool isLocalFile(const QUrl &url)
{
    return !localPath(url).isEmpty();
}

QList<QUrl> localFiles(const QList<QUrl> &urls)
{
    QList<QUrl> out;
    for (const QUrl &url : urls) {
        const QString path = localPath(url);
        // Normalise file://localhost/p to file:///p.
        if (!path.isEmpty())
            out.append(QUrl::fromLocalFile(path));
    }
    return out;
}

QList<QUrl> parseLocalFiles(const QByteArray &data)
{
    QList<QUrl> urls;
    for (QByteArray line : data.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        urls.append(QUrl::fromEncoded(line, QUrl::StrictMode));
    }
    return localFiles(urls);
}

} // namespace UriList
