/*
 * Downloads a web address into memory with limits on both size and total time.
 * BoundedDownload::get() wires timers and reply signals to one shared Transfer record; whatever
 * breaks a limit records why and aborts, and the finished handler alone turns the outcome of a
 * started request into a call of `done`. InProcessFetcher wraps this for callers that need only
 * the body.
 */
#include "BoundedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
// Why a transfer failed, once it has; empty while it runs.
struct Transfer {
    QString failure;
    // Set when the context object is destroyed; the finished handler then ends without calling
    // `done`.
    bool givenUp = false;
};
} // namespace

void BoundedDownload::get(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int timeoutMs,
                          QObject *context, Outcome done)
{
    QPointer<QObject> guard(context);
    if (!HttpFetcher::isWebUrl(url)) {
        QTimer::singleShot(0, network, [guard, done] {
            if (guard)
                done(std::nullopt, QStringLiteral("not an http or https address"));
        });
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    auto transfer = std::make_shared<Transfer>();

    const auto fail = [reply, transfer](const QString &why) {
        if (!transfer->failure.isEmpty())
            return;
        // Recorded before abort(), which can emit finished() at once, and that handler reads it.
        // The first reason stands; later ones are dropped.
        transfer->failure = why;
        reply->abort();
    };
    // The transfer time-out only counts silence: a peer that trickles
    // would hold the request for ever without this one.
    QTimer::singleShot(timeoutMs, reply, [fail] { fail(QStringLiteral("timed out")); });
    if (context) {
        QObject::connect(context, &QObject::destroyed, reply, [reply, transfer] {
            transfer->givenUp = true;
            reply->abort();
        });
    }
    const auto checkSize = [fail, maxBytes](qint64 received, qint64 total) {
        // An unknown total is reported as -1 and passes, leaving the received count to catch the
        // excess.
        if (received > maxBytes || total > maxBytes)
            fail(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, checkSize);
    // A declared length over the limit ends the transfer as soon as the headers arrive, before the
    // body is loaded.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, checkSize] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, transfer, maxBytes, done] {
        reply->deleteLater();
        if (!guard || transfer->givenUp)
            return;
        // Looked at before error(), which after an abort would only say that the operation was
        // cancelled.
        if (!transfer->failure.isEmpty()) {
            done(std::nullopt, transfer->failure);
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            done(std::nullopt, reply->errorString());
            return;
        }
        // Asks for one byte more than allowed: with a limit of 1,048,576, getting 1,048,577 proves
        // the body too large without reading the rest.
        QByteArray body = reply->read(maxBytes + 1);
        if (body.size() > maxBytes) {
            done(std::nullopt, QStringLiteral("larger than %1 bytes").arg(maxBytes));
            return;
        }
        done(std::move(body), QString());
    });
}

void InProcessFetcher::get(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Callback done)
{
    // Created at the first request and reused afterwards; as a child it goes away with the
    // fetcher.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    BoundedDownload::get(m_network, url, maxBytes, timeoutMs, context,
                         [done](std::optional<QByteArray> body, const QString &) { done(std::move(body)); });
}
