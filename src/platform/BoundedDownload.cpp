#include "BoundedDownload.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <memory>

void BoundedDownload::get(QNetworkAccessManager *network, const QUrl &url, qint64 maxBytes, int timeoutMs,
                          QObject *context, Callback done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network->get(request);
    QPointer<QObject> guard(context);
    auto overLimit = std::make_shared<bool>(false);

    auto checkSize = [reply, maxBytes, overLimit](qint64 received, qint64 total) {
        if (*overLimit)
            return;
        if (received > maxBytes || total > maxBytes) {
            *overLimit = true;
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, checkSize] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(0, length.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, guard, overLimit, maxBytes, done] {
        reply->deleteLater();
        if (!guard)
            return;
        if (*overLimit || reply->error() != QNetworkReply::NoError) {
            done(std::nullopt);
            return;
        }
        QByteArray body = reply->readAll();
        if (body.size() > maxBytes) {
            done(std::nullopt);
            return;
        }
        done(std::move(body));
    });
}
