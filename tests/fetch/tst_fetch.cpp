/*
 * Runs HTTP fetches through two implementations of HttpFetcher, one in this process and one that
 * starts a helper program, and checks that both keep the same limits. A test starts a request with
 * fetch(), then turns the event loop until the shared Answer is filled. The loopback servers
 * answer from that same loop, so a blocking wait would stall them. Where the parent's own limits
 * and clean-up are tested, a small script takes the helper's place and leaves its process id in a
 * file, so the test can see whether it still runs.
 */
#include "BoundedDownload.h"
#include "LoopbackHttpServer.h"
#include "ProcessFetcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

#include <csignal>

namespace {
// A peer that answers 200 with no length and then never stops: a flood
// (as fast as it can write) or a trickle (one byte every 50 ms).
class EndlessServer : public QObject
{
public:
    // Flood is meant to break the size cap, Trickle to outlast the time limit while staying far
    // below the cap.
    enum Pace { Flood, Trickle };
    explicit EndlessServer(Pace pace)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this, pace] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                // With neither a length nor chunks, the body ends only when the connection closes.
                // The client cannot refuse it by a declared size and has to count what arrives.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n");
                // The timer belongs to the socket and goes with it, so no tick can write to a
                // deleted socket.
                auto *tick = new QTimer(socket);
                connect(tick, &QTimer::timeout, socket, [socket, pace] {
                    // The flood adds 256 KiB only while less than 1 MiB is unsent. A client that
                    // stops reading therefore cannot make this process's memory grow without end.
                    if (pace == Trickle)
                        socket->write("x");
                    else if (socket->bytesToWrite() < 1024 * 1024)
                        socket->write(QByteArray(256 * 1024, 'x'));
                });
                tick->start(pace == Trickle ? 50 : 1);
            }
        });
        // Port 0 lets the system choose a free port; url() reads the choice back, so it is usable
        // as soon as the constructor is done.
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// What one request gave: nothing yet, then the body or a failure.
struct Answer {
    // Needed beside the body: "no answer yet" and "failed" both leave the body unset.
    bool arrived = false;
    // Unset means failure. A set but empty array is a successful, empty response.
    std::optional<QByteArray> body;
};

// Starts a request and returns at once. The callback shares ownership of the answer, so one that
// comes late, after a failed check has ended the test, still writes to live memory.
std::shared_ptr<Answer> fetch(HttpFetcher &fetcher, const QUrl &url, qint64 maxBytes, int timeoutMs, QObject *context)
{
    auto answer = std::make_shared<Answer>();
    fetcher.get(url, maxBytes, timeoutMs, context, [answer](std::optional<QByteArray> body) {
        // An answer may come only once. A failure here leaves just the callback but still marks
        // the test as failed.
        QVERIFY(!answer->arrived);
        answer->arrived = true;
        answer->body = std::move(body);
    });
    return answer;
}

// Signal 0 delivers nothing and only asks whether the process exists. A child that has ended but
// was not yet waited for still counts as alive, so the tests also demand that it is reaped. Ids of
// 0 or less are kept out because kill() takes them as process groups.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A stand-in helper that ignores its arguments: writes its process id to
// `pidFile`, then runs `command`.
QString writeHelper(const QTemporaryDir &dir, const QString &name, const QString &command)
{
    const QString path = dir.filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // The exec replaces the shell by the command under the same process id, so the id in the file
    // is that of the program the fetcher has to stop.
    script.write("#!/bin/sh\necho $$ > '" + dir.filePath(name + QStringLiteral(".pid")).toUtf8() + "'\nexec "
                 + command.toUtf8() + "\n");
    // Closed before use: Linux refuses to run a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Gives 0 while the file is missing or still empty, as it is for a moment between its creation and
// the shell's write. Callers poll until the id is positive.
qint64 helperPid(const QTemporaryDir &dir, const QString &name)
{
    QFile f(dir.filePath(name + QStringLiteral(".pid")));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Lets one table of cases run against both implementations.
std::unique_ptr<HttpFetcher> makeFetcher(bool inProcess)
{
    if (inProcess)
        return std::make_unique<InProcessFetcher>();
    return std::make_unique<ProcessFetcher>(QStringLiteral(BRIMLET_FETCH_HELPER));
}

} // namespace

// Holds no state between tests: servers, fetchers and temporary directories are locals of each
// test.
class TestFetch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void endlessPeers_data();
    void endlessPeers();
    void helperCommandLine_data();
    void helperCommandLine();
    void addressIsOneArgument();
    void parentEnforcesCapAndTimeOut_data();
    void parentEnforcesCapAndTimeOut();
    void givingUpKillsTheHelper();
    void helperEndsWithBrimlet();
    void missingHelper();
    void findsTheHelper_data();
    void findsTheHelper();
};

// Each case is listed once per implementation, and both must give the same result.
void TestFetch::answers_data()
{
    QTest::addColumn<bool>("inProcess");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<std::optional<QByteArray>>("expected");
    const QByteArray body(1000, 'b');
    for (const bool inProcess : {false, true}) {
        const char *how = inProcess ? "in process" : "helper";
        QTest::addRow("%s: ok", how) << inProcess << QStringLiteral("/ok") << qint64(4096)
                                     << std::optional<QByteArray>(body);
        // The cap is inclusive: 1000 bytes pass with a cap of 1000 and fail with 999.
        QTest::addRow("%s: exactly the cap", how)
            << inProcess << QStringLiteral("/ok") << qint64(1000) << std::optional<QByteArray>(body);
        QTest::addRow("%s: one over the cap", how)
            << inProcess << QStringLiteral("/ok") << qint64(999) << std::optional<QByteArray>();
        // The inner QByteArray() makes this a success with nothing in it, unlike the unset
        // optional of the failing rows.
        QTest::addRow("%s: empty body", how)
            << inProcess << QStringLiteral("/empty") << qint64(10) << std::optional<QByteArray>(QByteArray());
        QTest::addRow("%s: not found", how)
            << inProcess << QStringLiteral("/missing") << qint64(4096) << std::optional<QByteArray>();
        QTest::addRow("%s: server error", how)
            << inProcess << QStringLiteral("/error") << qint64(4096) << std::optional<QByteArray>();
        // Not a path but a marker: answers() swaps it for an address on port 1, where no server is
        // expected.
        QTest::addRow("%s: refused", how)
            << inProcess << QStringLiteral("refused") << qint64(4096) << std::optional<QByteArray>();
        // A local file and inline data could be read without any network, so these rows show that
        // a fetcher takes neither.
        QTest::addRow("%s: file address", how)
            << inProcess << QStringLiteral("file:///etc/passwd") << qint64(4096) << std::optional<QByteArray>();
        QTest::addRow("%s: data address", how)
            << inProcess << QStringLiteral("data:text/plain,hello") << qint64(4096) << std::optional<QByteArray>();
    }
}

void TestFetch::answers()
{
    QFETCH(bool, inProcess);
    QFETCH(QString, path);
    QFETCH(qint64, maxBytes);
    QFETCH(std::optional<QByteArray>, expected);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    // No response is set for "/missing", which leaves it to the server's answer for unknown paths.
    server.setResponse(QStringLiteral("/ok"), QByteArray(1000, 'b'));
    server.setResponse(QStringLiteral("/empty"), QByteArray());
    server.setResponse(QStringLiteral("/error"), QByteArray("{}"), 500);
    QUrl url = server.baseUrl().resolved(QUrl(path));
    // Only paths that start with a slash go to the test server; the marker and complete addresses
    // replace the URL.
    if (path == QLatin1String("refused"))
        url = QUrl(QStringLiteral("http://127.0.0.1:1/"));
    else if (!path.startsWith(QLatin1Char('/')))
        url = QUrl(path);

    const auto fetcher = makeFetcher(inProcess);
    QObject context;
    const auto answer = fetch(*fetcher, url, maxBytes, 5000, &context);
    // Waits longer than the request's own 5 seconds, so a time-out would still arrive as an answer
    // and fail on its value.
    QTRY_VERIFY_WITH_TIMEOUT(answer->arrived, 8000);
    QCOMPARE(answer->body, expected);
    // None of these addresses may lead to a request to the test server.
    if (!path.startsWith(QLatin1Char('/')))
        QCOMPARE(server.requestCount(), 0);
}

void TestFetch::endlessPeers_data()
{
    QTest::addColumn<bool>("inProcess");
    QTest::addColumn<int>("pace");
    // The trickle sends a byte every 50 ms, so a limit on silence alone would never end it.
    for (const bool inProcess : {false, true}) {
        const char *how = inProcess ? "in process" : "helper";
        QTest::addRow("%s: flood", how) << inProcess << int(EndlessServer::Flood);
        // Never silent long enough for a transfer time-out.
        QTest::addRow("%s: trickle", how) << inProcess << int(EndlessServer::Trickle);
    }
}

void TestFetch::endlessPeers()
{
    QFETCH(bool, inProcess);
    QFETCH(int, pace);
    EndlessServer server{EndlessServer::Pace(pace)};
    const auto fetcher = makeFetcher(inProcess);
    QObject context;
    QElapsedTimer clock;
    clock.start();
    // A flood hits the cap at once; a trickle stays under it and runs into
    // the time-out of the whole transfer.
    const auto answer = fetch(*fetcher, server.url(), 64 * 1024, 800, &context);
    // In 800 ms the trickle delivers about 16 bytes, far below the cap of 65536, so only the total
    // time can end it. Waiting up to 5 seconds lets an answer that is late for the 3-second check
    // below be reported with its measured time.
    QTRY_VERIFY_WITH_TIMEOUT(answer->arrived, 5000);
    QVERIFY(!answer->body);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
}

// The arguments are cap in bytes, time in milliseconds, then address. Status 0 is a complete body,
// 1 a request that failed, 2 a command line that was refused.
void TestFetch::helperCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // The port is known only once the server listens, so helperCommandLine() fills in %1.
    const QString url = QStringLiteral("http://127.0.0.1:%1/ok");
    QTest::newRow("good") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"), url} << 0;
    QTest::newRow("over the cap") << QStringList{QStringLiteral("10"), QStringLiteral("5000"), url} << 1;
    QTest::newRow("not found") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"),
                                              QStringLiteral("http://127.0.0.1:%1/missing")}
                               << 1;
    QTest::newRow("no arguments") << QStringList() << 2;
    QTest::newRow("address missing") << QStringList{QStringLiteral("4096"), QStringLiteral("5000")} << 2;
    QTest::newRow("one too many") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"), url, url} << 2;
    QTest::newRow("negative cap") << QStringList{QStringLiteral("-1"), QStringLiteral("5000"), url} << 2;
    QTest::newRow("cap not a number") << QStringList{QStringLiteral("4k"), QStringLiteral("5000"), url} << 2;
    QTest::newRow("no time") << QStringList{QStringLiteral("4096"), QStringLiteral("0"), url} << 2;
    // 99999999999 is above 2147483647, the largest 32-bit int; it must be refused, not cut down to
    // some other time.
    QTest::newRow("time over int") << QStringList{QStringLiteral("4096"), QStringLiteral("99999999999"), url} << 2;
    QTest::newRow("file address") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"),
                                                 QStringLiteral("file:///etc/passwd")}
                                  << 2;
    // In the place of the address, even an option is judged as an address and refused.
    QTest::newRow("an option") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"), QStringLiteral("--help")}
                               << 2;
    QTest::newRow("no host") << QStringList{QStringLiteral("4096"), QStringLiteral("5000"), QStringLiteral("http://")}
                             << 2;
}

void TestFetch::helperCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    server.setResponse(QStringLiteral("/ok"), QByteArray("{\"ok\":true}"));
    // Only texts with a placeholder go through arg(), which warns when there is none to replace.
    for (QString &a : args)
        a = a.contains(QLatin1String("%1")) ? a.arg(server.port()) : a;
    // The helper runs while this event loop serves it.
    QProcess p;
    p.start(QStringLiteral(BRIMLET_FETCH_HELPER), args);
    QTRY_COMPARE_WITH_TIMEOUT(p.state(), QProcess::NotRunning, 8000);
    // Checked before the code, which has no meaning after a crash.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    const QByteArray out = p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    if (status == 0) {
        // Standard output carries the bare body and nothing else, so the parent can take it as it
        // is.
        QCOMPARE(out, QByteArray("{\"ok\":true}"));
        QCOMPARE(err, QByteArray());
    } else {
        // Nothing on stdout, one line on stderr.
        QCOMPARE(out, QByteArray());
        QVERIFY2(err.startsWith("brimlet-fetch: ") && err.count('\n') == 1, err.constData());
    }
}

void TestFetch::addressIsOneArgument()
{
    // Shell syntax in an address is only characters of the address.
    LoopbackHttpServer server;
    QVERIFY(server.listen());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marker = dir.filePath(QStringLiteral("marker"));
    // The address holds a semicolon, $( ) and backticks, each with a command that would create the
    // marker file. If a shell ever read the address, that file would appear.
    const QUrl url(server.baseUrl().toString() + QStringLiteral("/a;touch%20") + marker
                   + QStringLiteral("?q=$(touch%20") + marker + QStringLiteral(")&r=`touch%20") + marker
                   + QStringLiteral("`"));
    QVERIFY(url.isValid());
    ProcessFetcher fetcher(QStringLiteral(BRIMLET_FETCH_HELPER));
    QObject context;
    const auto answer = fetch(fetcher, url, 4096, 5000, &context);
    QTRY_VERIFY_WITH_TIMEOUT(answer->arrived, 8000);
    // One request whose target still begins with the semicolon and %20 shows that the address
    // arrived whole, neither split nor decoded on the way.
    QCOMPARE(server.requestCount(), 1);
    QVERIFY2(server.requestTargets().constFirst().startsWith("/a;touch%20"),
             server.requestTargets().constFirst().constData());
    QVERIFY(!QFile::exists(marker));
}

void TestFetch::parentEnforcesCapAndTimeOut_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("withinMs");
    // The helper's own checks are not trusted: one that writes for ever or
    // never ends is stopped here.
    QTest::newRow("writes for ever") << QStringLiteral("yes flood") << 3000;
    // Ends with status 0 after 5000 bytes, 904 more than the cap of 4096, so a good exit status
    // alone must not make an answer.
    QTest::newRow("writes past the cap and succeeds") << QStringLiteral("head -c 5000 /dev/zero") << 3000;
    QTest::newRow("crashes") << QStringLiteral("sh -c 'kill -SEGV $$'") << 3000;
    // The parent allows the request's 300 ms plus its grace for starting the helper; the last 2000
    // ms are slack for a slow machine.
    QTest::newRow("never ends") << QStringLiteral("sleep 30") << 300 + ProcessFetcher::kStartGraceMs + 2000;
}

void TestFetch::parentEnforcesCapAndTimeOut()
{
    QFETCH(QString, command);
    QFETCH(int, withinMs);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString helper = writeHelper(dir, QStringLiteral("helper"), command);
    ProcessFetcher fetcher(helper);
    QObject context;
    QElapsedTimer clock;
    clock.start();
    // The script ignores the address, so no connection is made and the outcome rests on the parent
    // alone.
    const auto answer = fetch(fetcher, QUrl(QStringLiteral("http://127.0.0.1:1/")), 4096, 300, &context);
    QTRY_VERIFY_WITH_TIMEOUT(answer->arrived, withinMs);
    QVERIFY(!answer->body);
    QVERIFY(clock.elapsed() < withinMs);
    // A recorded id proves that the script really ran and the failure was not just a failed start.
    const qint64 pid = helperPid(dir, QStringLiteral("helper"));
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 2000);
}

// Covers both ways to give up: the context object is destroyed, or the fetcher is. The 20-second
// limit and the 30-second sleep are far longer than the waits, so neither can be what ended the
// helper.
void TestFetch::givingUpKillsTheHelper()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString helper = writeHelper(dir, QStringLiteral("helper"), QStringLiteral("sleep 30"));

    // The caller goes away: no answer, and the helper is gone.
    {
        ProcessFetcher fetcher(helper);
        auto context = std::make_unique<QObject>();
        const auto answer = fetch(fetcher, QUrl(QStringLiteral("http://127.0.0.1:1/")), 4096, 20000, context.get());
        qint64 pid = 0;
        // The assignment is repeated on each try. The context may go only once the helper runs, or
        // there would be nothing to kill.
        QTRY_VERIFY_WITH_TIMEOUT((pid = helperPid(dir, QStringLiteral("helper"))) > 0, 5000);
        context.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 2000);
        // Turns the event loop a little longer, so that a callback still queued would show up.
        QTest::qWait(50);
        QVERIFY(!answer->arrived);
    }
    // Without this the next poll would find the first helper's id and test a process that is
    // already dead.
    QFile::remove(dir.filePath(QStringLiteral("helper.pid")));

    // The fetcher goes away, as at quit: the helper goes with it at once.
    qint64 pid = 0;
    QObject context;
    std::shared_ptr<Answer> answer;
    {
        ProcessFetcher fetcher(helper);
        answer = fetch(fetcher, QUrl(QStringLiteral("http://127.0.0.1:1/")), 4096, 20000, &context);
        QTRY_VERIFY_WITH_TIMEOUT((pid = helperPid(dir, QStringLiteral("helper"))) > 0, 5000);
    }
    // Checked without polling: the fetcher's destructor has to kill the helper and wait for its
    // end before it returns.
    QVERIFY(!alive(pid));
    QTest::qWait(50);
    QVERIFY(!answer->arrived);
}

void TestFetch::helperEndsWithBrimlet()
{
    // Killed outright, nothing of Brimlet runs to stop the helper: the
    // kernel ends it with its parent.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString helper = writeHelper(dir, QStringLiteral("helper"), QStringLiteral("sleep 30"));
    QProcess parent;
    // The extra process is needed because the test cannot kill itself. Its request has a limit of
    // 60 seconds, so no time-out can end the helper during the test.
    parent.start(QStringLiteral(FETCH_PARENT), {helper});
    QVERIFY(parent.waitForStarted());
    qint64 pid = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pid = helperPid(dir, QStringLiteral("helper"))) > 0, 5000);
    // If a later check fails, this ends the helper that was left behind. After a pass the process
    // is gone and nothing is sent.
    const auto reap = qScopeGuard([pid] {
        if (alive(pid))
            ::kill(pid_t(pid), SIGKILL);
    });
    QVERIFY(alive(pid));
    // kill() sends SIGKILL, which cannot be caught, so no destructor in the parent gets to run.
    parent.kill();
    QVERIFY(parent.waitForFinished());
    // Gone, not left running until its own time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(pid), 2000);
}

void TestFetch::missingHelper()
{
    ProcessFetcher fetcher(QStringLiteral("/nonexistent/brimlet-fetch"));
    QObject context;
    const auto answer = fetch(fetcher, QUrl(QStringLiteral("http://127.0.0.1:1/")), 4096, 5000, &context);
    // The failure has to come within 2 seconds, well before the request's limit of 5, so it must
    // stem from the failed start.
    QTRY_VERIFY_WITH_TIMEOUT(answer->arrived, 2000);
    QVERIFY(!answer->body);
}

// Places are relative to a temporary root, and the search begins in its "bin". The right name is
// not enough: the file must be in a known place and executable.
void TestFetch::findsTheHelper_data()
{
    QTest::addColumn<QString>("placed");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("found");
    QTest::newRow("beside the binary (build tree)") << QStringLiteral("bin/brimlet-fetch") << true << true;
    QTest::newRow("installed") << QStringLiteral("libexec/brimlet/brimlet-fetch") << true << true;
    QTest::newRow("not executable") << QStringLiteral("bin/brimlet-fetch") << false << false;
    QTest::newRow("elsewhere") << QStringLiteral("share/brimlet-fetch") << true << false;
}

void TestFetch::findsTheHelper()
{
    QFETCH(QString, placed);
    QFETCH(bool, executable);
    QFETCH(bool, found);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Made in every case, because the search starts there even when the helper lies elsewhere.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(root.path()).mkpath(QFileInfo(root.filePath(placed)).path()));
    QFile helper(root.filePath(placed));
    QVERIFY(helper.open(QIODevice::WriteOnly));
    // An empty file will do, as the helper is only looked for here and never run.
    helper.close();
    helper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                          | (executable ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
    const QString result = ProcessFetcher::findHelper(root.filePath(QStringLiteral("bin")));
    // The canonical path is compared because the temporary directory may be reached through a
    // symbolic link.
    QCOMPARE(result, found ? QFileInfo(helper).canonicalFilePath() : QString());
    // Without a helper, fetching stays possible in this process.
    const std::unique_ptr<HttpFetcher> fetcher(ProcessFetcher::create(root.filePath(QStringLiteral("bin")), nullptr));
    // The cast tells which implementation create() chose: the helper one exactly when a helper was
    // found, otherwise the in-process one. It was made without a parent, so the unique_ptr is its
    // only owner.
    const auto *helperFetcher = qobject_cast<ProcessFetcher *>(fetcher.get());
    QCOMPARE(helperFetcher != nullptr, found);
    QVERIFY(found || qobject_cast<InProcessFetcher *>(fetcher.get()));
    // create() must settle on the same file that findHelper() returned.
    if (helperFetcher)
        QCOMPARE(helperFetcher->helper(), result);
}

QTEST_GUILESS_MAIN(TestFetch)
#include "tst_fetch.moc"
