#include "UriList.h"

namespace UriList {

bool isLocalFile(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("file"))
        return false;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return false;
    return url.path().startsWith(QLatin1Char('/'));
}

QList<QUrl> localFiles(const QList<QUrl> &urls)
{
    QList<QUrl> out;
    for (const QUrl &url : urls) {
        if (!isLocalFile(url))
            continue;
        // Normalise file://localhost/p to file:///p.
        out.append(QUrl::fromLocalFile(url.path()));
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
