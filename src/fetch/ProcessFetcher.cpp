/*
 * Runs one helper process per request and turns its exit status and output into a single answer.
 * get starts the process and wires its signals, a deadline timer and the context's destruction to
 * two steps: settle, which answers the caller at most once and kills a helper still running, and
 * release, which drops the process after it has ended or failed to start. A request can thus be
 * settled well before its process is released, and m_running holds it in between so the destructor
 * can still reap it.
 */
#include "ProcessFetcher.h"

#include "BoundedDownload.h"
#include "FetchExit.h"
#include "HelperPrograms.h"
#include "Log.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

#include <csignal>
#include <sys/prctl.h>

namespace {
// What stderr may say: one line is expected, a chatty helper is cut short.
constexpr qint64 kMaxErrorBytes = 512;

// State of one get call, shared by the handlers connected there and freed with the last of them.
struct Request {
    QByteArray body;
    QByteArray error;
    QPointer<QObject> context;
    HttpFetcher::Callback done;
    bool settled = false;
};
} // namespace

ProcessFetcher::ProcessFetcher(QString helper, QObject *parent)
    : HttpFetcher(parent)
    , m_helper(std::move(helper))
{
}

ProcessFetcher::~ProcessFetcher()
{
    // Killed and reaped now, not left to finish their time-outs alone.
    for (QProcess *process : std::as_const(m_running)) {
        // Disconnected first, because waitForFinished can emit finished, whose handler would
        // change m_running during this loop. Callers still waiting get no answer.
        process->disconnect();
        process->kill();
        // Waits up to a second for each killed process.
        process->waitForFinished(1000);
        delete process;
    }
}

QString ProcessFetcher::findHelper(const QString &binaryDir)
{
    return findHelperProgram(binaryDir, QStringLiteral(BRIMLET_FETCH_NAME));
}

HttpFetcher *ProcessFetcher::create(const QString &binaryDir, QObject *parent)
{
    const QString helper = findHelper(binaryDir);
    if (helper.isEmpty()) {
        // TLS then comes into this process with the first https request.
        qCWarning(lcPlatform, "brimlet-fetch not found from %s; fetching in this process", qUtf8Printable(binaryDir));
        return new InProcessFetcher(parent);
    }
    qCInfo(lcPlatform, "fetching through %s", qUtf8Printable(helper));
    return new ProcessFetcher(helper, parent);
}

void ProcessFetcher::get(const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context, Callback done)
{
    auto request = std::make_shared<Request>();
    request->context = context;
    request->done = std::move(done);
    if (!isWebUrl(url) || maxBytes < 0 || timeoutMs <= 0) {
        // Refused requests are answered from the event loop, so done does not run before get has
        // returned.
        QTimer::singleShot(0, this, [request] {
            if (request->context)
                request->done(std::nullopt);
        });
        return;
    }

    auto *process = new QProcess(this);
    m_running.append(process);
    process->setProgram(m_helper);
    // The order is the one the helper's main expects. Full encoding matters because the helper
    // parses the address in strict mode.
    process->setArguments({QString::number(maxBytes), QString::number(timeoutMs), url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    // The helper must not outlive Brimlet, whatever ends it.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });

    // Settles the request once: the body read, or nothing, to a caller still there.
    const auto settle = [process, request](bool ok) {
        if (request->settled)
            return;
        // Set before the kill, so the finished signal that follows finds the request settled and
        // just releases the process.
        request->settled = true;
        if (process->state() != QProcess::NotRunning)
            process->kill();
        // A null context, whether passed that way or destroyed since, means done is not called.
        if (!request->context)
            return;
        std::optional<QByteArray> answer;
        // An empty body from a successful fetch is answered as an empty array, which stays
        // distinct from the nullopt of a failure.
        if (ok)
            answer.emplace(std::move(request->body));
        request->done(std::move(answer));
    };
    const auto release = [this, process] {
        m_running.removeOne(process);
        // Deleted later because this runs inside one of the process's own signals.
        process->deleteLater();
    };

    connect(process, &QProcess::readyReadStandardOutput, this, [process, request, maxBytes, settle] {
        request->body += process->readAllStandardOutput();
        // With a cap of 1000, exactly 1000 bytes are accepted and the 1001st gives the request up.
        if (request->body.size() > maxBytes) {
            qCDebug(lcPlatform) << "fetch answer larger than" << maxBytes << "bytes — given up";
            settle(false);
        }
    });
    connect(process, &QProcess::readyReadStandardError, this, [process, request] {
        const QByteArray more = process->readAllStandardError();
        // With 500 bytes held, 12 more are kept; at 512 nothing is added.
        request->error += more.left(kMaxErrorBytes - request->error.size());
    });
    connect(process, &QProcess::finished, this,
            [this, process, request, maxBytes, settle, release](int code, QProcess::ExitStatus status) {
                if (!request->settled) {
                    // Output may still be buffered when the process ends. This read bypasses the
                    // cap check above, hence the size test in ok.
                    request->body += process->readAllStandardOutput();
                    const QByteArray more = process->readAllStandardError();
                    request->error += more.left(kMaxErrorBytes - request->error.size());
                    const bool exited = status == QProcess::NormalExit;
                    const bool ok = exited && code == FetchExit::Ok && request->body.size() <= maxBytes;
                    if (!ok) {
                        // Told once per fetcher, as every https request would fail the same way;
                        // later ones leave just the debug line.
                        if (exited && code == FetchExit::NoTls && !m_reportedNoTls) {
                            qCInfo(lcPlatform, "no TLS support in Qt's network layer — https requests fail");
                            m_reportedNoTls = true;
                        }
                        const QByteArray line = request->error.trimmed();
                        qCDebug(lcPlatform, "fetch failed: %s", line.isEmpty() ? "no reason given" : line.constData());
                    }
                    settle(ok);
                }
                release();
            });
    connect(process, &QProcess::errorOccurred, this, [this, process, settle, release](QProcess::ProcessError error) {
        // Other errors, such as the crash reported after a kill, are followed by finished, which
        // does the releasing. A process that failed to start emits no finished, so it is released
        // here.
        if (error != QProcess::FailedToStart)
            return;
        qCWarning(lcPlatform, "cannot start %s: %s", qUtf8Printable(m_helper), qUtf8Printable(process->errorString()));
        settle(false);
        release();
    });

    // A child of the process, so it is deleted along with it.
    auto *deadline = new QTimer(process);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [timeoutMs, settle] {
        qCDebug(lcPlatform, "fetch took longer than %d ms — given up", timeoutMs);
        settle(false);
    });
    // A time-out of 10000 ms gives the helper 12000 ms here, leaving it room to report its own
    // time-out first.
    deadline->start(timeoutMs + kStartGraceMs);
    if (context)
        connect(context, &QObject::destroyed, process, [request, settle] {
            // Cleared so that settle kills the helper without calling back into an object being
            // destroyed.
            request->context = nullptr;
            settle(false);
        });
    // Started last, since a failure can be signalled from within start and the handlers must
    // already be connected.
    process->start();
}
