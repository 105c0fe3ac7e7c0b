#pragma once

#include "HttpFetcher.h"

#include <QList>
#include <QString>

class QProcess;

// Fetches through the brimlet-fetch helper, one short-lived process per
// request, so the resident process never loads Qt's network stack or TLS.
// The address is one argument of the helper (no shell); the size cap and the
// time-out are enforced here as well, and the helper is killed on either,
// when the request's context goes away and when this object does.
class ProcessFetcher : public HttpFetcher
{
    Q_OBJECT
public:
    // The helper's own time-out counts from its start; this is what its
    // start-up may add before it is killed from here.
    static constexpr int kStartGraceMs = 2000;

    explicit ProcessFetcher(QString helper, QObject *parent = nullptr);
    ~ProcessFetcher() override;

    // The helper beside the binary in `binaryDir` (a build tree) or where an
    // install puts it relative to the binary; empty when neither exists.
    static QString findHelper(const QString &binaryDir);
    // How Brimlet fetches: through the helper found from `binaryDir`, or in
    // its own process when there is none.
    static HttpFetcher *create(const QString &binaryDir, QObject *parent);

    QString helper() const { return m_helper; }
    void get(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Callback done) override;

private:
    QString m_helper;
    QList<QProcess *> m_running;
    bool m_reportedNoTls = false;
};
