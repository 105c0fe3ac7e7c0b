// brimlet-fetch MAX_BYTES TIMEOUT_MS URL
// One bounded GET: the body on stdout and exit status 0, or one line on
// stderr and another status (FetchExit.h). Brimlet runs it for every web
// request, so its own process never loads the network stack or TLS.
#include "BoundedDownload.h"
#include "FetchExit.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QSslSocket>

#include <cstdio>
#include <optional>

namespace {
int fail(int status, const QString &why)
{
    std::fprintf(stderr, "brimlet-fetch: %s\n", qUtf8Printable(why));
    return status;
}

std::optional<qint64> number(const char *text, qint64 least)
{
    bool ok = false;
    const qint64 value = QByteArray(text).toLongLong(&ok);
    if (!ok || value < least)
        return std::nullopt;
    return value;
}

bool writeAll(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const size_t n = std::fwrite(bytes.constData() + written, 1, size_t(bytes.size() - written), stdout);
        if (n == 0)
            return false;
        written += qsizetype(n);
    }
    return std::fflush(stdout) == 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // Read before Qt sees the arguments: an address is never an option.
    if (argc != 4)
        return fail(FetchExit::Usage, QStringLiteral("usage: brimlet-fetch MAX_BYTES TIMEOUT_MS URL"));
    const std::optional<qint64> maxBytes = number(argv[1], 0);
    const std::optional<qint64> timeoutMs = number(argv[2], 1);
    const QUrl url(QString::fromUtf8(argv[3]), QUrl::StrictMode);
    if (!maxBytes || !timeoutMs || *timeoutMs > std::numeric_limits<int>::max())
        return fail(FetchExit::Usage, QStringLiteral("bad size cap or time-out"));
    if (!HttpFetcher::isWebUrl(url))
        return fail(FetchExit::Usage, QStringLiteral("not an http or https address"));

    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);
    if (url.scheme() == QLatin1String("https") && !QSslSocket::supportsSsl())
        return fail(FetchExit::NoTls, QStringLiteral("no TLS support in Qt's network layer"));

    QNetworkAccessManager network;
    int status = FetchExit::Failed;
    BoundedDownload::get(&network, url, *maxBytes, int(*timeoutMs), &app,
                         [&status](std::optional<QByteArray> body, const QString &error) {
                             if (!body)
                                 status = fail(FetchExit::Failed, error);
                             else if (!writeAll(*body))
                                 status = fail(FetchExit::Failed, QStringLiteral("cannot write the answer"));
                             else
                                 status = FetchExit::Ok;
                             QCoreApplication::exit(status);
                         });
    app.exec();
    return status;
}
