// Zip and Unzip with the real Info-ZIP programs, hostile archives included.
#include "Archives.h"
#include "DropTestUtil.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace DropTest;

using ArchiveItems = QList<std::tuple<QString, QByteArray, bool>>;

namespace {
// Member names of an archive, as stored.
QStringList members(const QString &archive)
{
    // The -Z1 option makes unzip list one stored name per line. Sorting makes the result
    // independent of the order in which members were added.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-Z1"), archive});
    p.waitForFinished();
    QStringList names = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// Builds an archive with Python's zipfile: entries of (name, content,
// isSymlink), written as given, "../" and absolute names included.
bool buildArchive(const QString &path, const ArchiveItems &items)
{
    // Contents travel as hex because a JSON string cannot carry arbitrary bytes: "evil" becomes
    // "6576696c" and the script turns it back.
    QJsonArray list;
    for (const auto &[name, content, link] : items)
        list.append(QJsonArray{name, QString::fromLatin1(content.toHex()), link});
    // For a link, system 3 marks the entry as made on Unix and the upper 16 bits of the attributes
    // hold the file mode, here a symlink with mode 0777. The member's content is then the link's
    // target.
    const QString script = QStringLiteral("import json, sys, zipfile\n"
                                          "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                          "for name, content, link in json.loads(sys.argv[2]):\n"
                                          "    i = zipfile.ZipInfo(name)\n"
                                          "    if link:\n"
                                          "        i.create_system = 3\n"
                                          "        i.external_attr = 0o120777 << 16\n"
                                          "    z.writestr(i, bytes.fromhex(content))\n"
                                          "z.close()\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), script, path,
             QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))});
    p.waitForFinished();
    if (p.exitCode() != 0)
        qWarning() << p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Fails if the path already exists, since writeFile() does not overwrite.
bool makeScript(const QString &path, const QByteArray &body)
{
    if (!writeFile(path, "#!/bin/sh\n" + body + '\n'))
        return false;
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

class TestArchives : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir so it is destroyed first, while the folder it works in still exists.
    std::unique_ptr<DropActionsService> m_service;

    QString path(const QString &rel) const { return m_dir->filePath(rel); }

    // Replaces the current service with one using the given tools. init() makes one with the
    // defaults; tests that need a fake zip call this again before performing anything. The desktop
    // folder lies inside the temporary folder, so the real one is not touched.
    void makeService(const Archives::Tools &tools = {})
    {
        DropActionBackends backends;
        backends.tools = tools;
        m_service = std::make_unique<DropActionsService>(nullptr, path(QStringLiteral("Desktop")), std::move(backends));
    }

private Q_SLOTS:
    // Runs before every test and every data row, so each starts with an empty folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        makeService();
    }

    // Ends the service before init() replaces the folder under it.
    void cleanup() { m_service.reset(); }

    // The names are picked to trip up a command line: "-rf.txt" looks like an option, and
    // "x[1].txt" read as a pattern would match the decoy "x1.txt". The existing Archive.zip must
    // keep its content, so the new one gets a number.
    void zipBesideAnExistingArchive()
    {
        QVERIFY(writeFile(path(QStringLiteral("work/a.txt")), "a"));
        QVERIFY(writeFile(path(QStringLiteral("work/-rf.txt")), "dash"));
        QVERIFY(writeFile(path(QStringLiteral("work/x[1].txt")), "bracket"));
        QVERIFY(writeFile(path(QStringLiteral("work/x1.txt")), "decoy"));
        QVERIFY(writeFile(path(QStringLiteral("work/Archive.zip")), "mine"));
        const QString status = perform(*m_service, DropActionID::Zip,
                                       {path(QStringLiteral("work/a.txt")), path(QStringLiteral("work/-rf.txt")),
                                        path(QStringLiteral("work/x[1].txt"))});
        QCOMPARE(status, QStringLiteral("Zipped to Archive 1.zip"));
        QCOMPARE(readFile(path(QStringLiteral("work/Archive.zip"))), QByteArray("mine"));
        // Names relative to the folder, nothing of the path above it.
        QCOMPARE(members(path(QStringLiteral("work/Archive 1.zip"))),
                 (QStringList{QStringLiteral("-rf.txt"), QStringLiteral("a.txt"), QStringLiteral("x[1].txt")}));
        // The full listing also shows that no working folder was left beside the archive.
        QCOMPARE(entries(path(QStringLiteral("work"))),
                 (QStringList{QStringLiteral("-rf.txt"), QStringLiteral("Archive 1.zip"), QStringLiteral("Archive.zip"),
                              QStringLiteral("a.txt"), QStringLiteral("x1.txt"), QStringLiteral("x[1].txt")}));
    }

    void zipOneFolderKeepsLinksAsLinks()
    {
        QVERIFY(writeFile(path(QStringLiteral("Photos/p.jpg")), "p"));
        QVERIFY(writeFile(path(QStringLiteral("secret.txt")), "outside"));
        // If links were followed, "loop" would lead back to the parent folder and bring its files
        // in below Photos/loop. The member list has to show it as a single entry instead.
        QVERIFY(::symlink("..", QFile::encodeName(path(QStringLiteral("Photos/loop")))) == 0);
        QVERIFY(::symlink("../secret.txt", QFile::encodeName(path(QStringLiteral("Photos/leak")))) == 0);
        QCOMPARE(perform(*m_service, DropActionID::Zip, {path(QStringLiteral("Photos"))}),
                 QStringLiteral("Zipped to Photos.zip"));
        QCOMPARE(members(path(QStringLiteral("Photos.zip"))),
                 (QStringList{QStringLiteral("Photos/"), QStringLiteral("Photos/leak"), QStringLiteral("Photos/loop"),
                              QStringLiteral("Photos/p.jpg")}));
        // Single file: its stem, beside it.
        QVERIFY(writeFile(path(QStringLiteral("Report.pdf")), "pdf"));
        QCOMPARE(perform(*m_service, DropActionID::Zip, {path(QStringLiteral("Report.pdf"))}),
                 QStringLiteral("Zipped to Report.zip"));
    }

    void zipFromDifferentFolders()
    {
        QVERIFY(writeFile(path(QStringLiteral("top/a/one.txt")), "1"));
        QVERIFY(writeFile(path(QStringLiteral("top/b/c/two.txt")), "2"));
        QCOMPARE(perform(*m_service, DropActionID::Zip,
                         {path(QStringLiteral("top/a/one.txt")), path(QStringLiteral("top/b/c/two.txt"))}),
                 QStringLiteral("Zipped to Archive.zip"));
        // Names are relative to the deepest folder the files share, here "top", so
        // "top/b/c/two.txt" is stored as "b/c/two.txt". The archive itself goes beside the first
        // file, in top/a.
        QCOMPARE(members(path(QStringLiteral("top/a/Archive.zip"))),
                 (QStringList{QStringLiteral("a/one.txt"), QStringLiteral("b/c/two.txt")}));
    }

    void zipFailures_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("status");
        // An empty script means that no program is written at all, so starting it fails.
        QTest::newRow("missing program") << QByteArray()
                                         << QStringLiteral("Zip failed: execve: No such file or directory");
        QTest::newRow("exit status") << QByteArray("exit 12") << QStringLiteral("Zip failed: Process exited 12");
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << QStringLiteral("Zip failed: Process crashed");
        // With exec the sleep takes the place of the shell, so ending the process leaves no child
        // behind.
        QTest::newRow("hang") << QByteArray("exec sleep 30") << QStringLiteral("Zip failed: Process timed out");
        // With nothing on its input, read fails at once and the script exits 4. A line of input
        // would give 3, and an input left open would end in the timeout.
        QTest::newRow("reads stdin") << QByteArray("read x && exit 3; exit 4")
                                     << QStringLiteral("Zip failed: Process exited 4");
    }

    void zipFailures()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, status);
        Archives::Tools tools;
        tools.zip = path(QStringLiteral("bin/zip"));
        // Short enough to keep the hanging row quick; the script there would sleep for 30 seconds.
        tools.timeoutMs = 500;
        if (!script.isEmpty())
            QVERIFY(makeScript(tools.zip, script));
        makeService(tools);
        QVERIFY(writeFile(path(QStringLiteral("work/a.txt")), "a"));
        QCOMPARE(perform(*m_service, DropActionID::Zip, {path(QStringLiteral("work/a.txt"))}), status);
        // No temporary folder left behind.
        QCOMPARE(entries(path(QStringLiteral("work"))), QStringList{QStringLiteral("a.txt")});
    }

    void overlappingDropsEachReport()
    {
        Archives::Tools tools;
        tools.zip = path(QStringLiteral("bin/zip"));
        // The delay lets the copy that is started second finish first, and then the real zip does
        // the work.
        QVERIFY(makeScript(tools.zip, "sleep 1; exec /usr/bin/zip \"$@\""));
        makeService(tools);
        QVERIFY(writeFile(path(QStringLiteral("work/a.txt")), "a"));
        QDir().mkpath(path(QStringLiteral("copies")));
        m_service->settings()->setCopyFolder(path(QStringLiteral("copies")));
        QSignalSpy spy(m_service.get(), &DropActionsService::actionFinished);
        m_service->perform(DropActionID::Zip, urls({path(QStringLiteral("work/a.txt"))}));
        m_service->perform(DropActionID::Copy, urls({path(QStringLiteral("work/a.txt"))}));
        QTRY_COMPARE_WITH_TIMEOUT(spy.size(), 2, 15000);
        // Statuses arrive in order of completion, not of the calls. Each action reports once, and
        // lastStatus() holds the later one.
        QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("Copied 1 file(s)"));
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral("Zipped to a.zip"));
        QCOMPARE(m_service->lastStatus(), QStringLiteral("Zipped to a.zip"));
    }

    void quittingEndsARunningZip()
    {
        Archives::Tools tools;
        tools.zip = path(QStringLiteral("bin/zip"));
        QVERIFY(makeScript(tools.zip, "exec sleep 30"));
        makeService(tools);
        QVERIFY(writeFile(path(QStringLiteral("work/a.txt")), "a"));
        m_service->perform(DropActionID::Zip, urls({path(QStringLiteral("work/a.txt"))}));
        // Two entries mean the zip has really begun, so the service is destroyed in the middle of
        // a run and not before it.
        QTRY_COMPARE(entries(path(QStringLiteral("work"))).size(), 2); // the zip's own folder
        QElapsedTimer timer;
        timer.start();
        m_service.reset();
        // Destruction must end the program instead of sitting out its 30 seconds, and must remove
        // the working folder too.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(entries(path(QStringLiteral("work"))), QStringList{QStringLiteral("a.txt")});
    }

    void unzipIntoNewFolders()
    {
        QVERIFY(buildArchive(path(QStringLiteral("a.zip")), {{QStringLiteral("f.txt"), "from archive", false}}));
        QVERIFY(writeFile(path(QStringLiteral("b.txt")), "b"));
        // A dropped file that is not an archive is passed over and not counted, so two paths give
        // a count of 1.
        QCOMPARE(perform(*m_service, DropActionID::Unzip,
                         {path(QStringLiteral("a.zip")), path(QStringLiteral("b.txt"))}),
                 QStringLiteral("Extracted 1 archive(s)"));
        QCOMPARE(readFile(path(QStringLiteral("a/f.txt"))), QByteArray("from archive"));

        // Again: the folder of the first run is left alone.
        QVERIFY(QFile(path(QStringLiteral("a/f.txt"))).remove());
        QVERIFY(writeFile(path(QStringLiteral("a/f.txt")), "user's own"));
        QCOMPARE(perform(*m_service, DropActionID::Unzip, {path(QStringLiteral("a.zip"))}),
                 QStringLiteral("Extracted 1 archive(s)"));
        QCOMPARE(readFile(path(QStringLiteral("a/f.txt"))), QByteArray("user's own"));
        // The name "a" is taken, so the second run extracts into "a 1".
        QCOMPARE(readFile(path(QStringLiteral("a 1/f.txt"))), QByteArray("from archive"));

        // With no archive among the paths the action still reports success, with a count of 0.
        QCOMPARE(perform(*m_service, DropActionID::Unzip, {path(QStringLiteral("b.txt"))}),
                 QStringLiteral("Extracted 0 archive(s)"));
    }

    void unzipRejectedArchive()
    {
        QVERIFY(writeFile(path(QStringLiteral("broken.zip")), "this is not an archive"));
        // The number is unzip's own exit status, passed on in the message. The folder made for the
        // archive stays even though nothing was extracted.
        QCOMPARE(perform(*m_service, DropActionID::Unzip, {path(QStringLiteral("broken.zip"))}),
                 QStringLiteral("Unzip failed: Process exited 9"));
        QVERIFY(QFileInfo(path(QStringLiteral("broken"))).isDir());
    }

    // unzip treats the archive name as a pattern, in which "b[1].zip" matches "b1.zip" and
    // "c*.zip" matches "cx.zip". Each decoy holds a differently named member, so opening the wrong
    // archive shows up in the folder listing.
    void unzipWildcardNames()
    {
        QVERIFY(buildArchive(path(QStringLiteral("b[1].zip")), {{QStringLiteral("right.txt"), "r", false}}));
        QVERIFY(buildArchive(path(QStringLiteral("b1.zip")), {{QStringLiteral("wrong.txt"), "w", false}}));
        QVERIFY(buildArchive(path(QStringLiteral("c*.zip")), {{QStringLiteral("star.txt"), "s", false}}));
        QVERIFY(buildArchive(path(QStringLiteral("cx.zip")), {{QStringLiteral("other.txt"), "o", false}}));
        QCOMPARE(perform(*m_service, DropActionID::Unzip,
                         {path(QStringLiteral("b[1].zip")), path(QStringLiteral("c*.zip"))}),
                 QStringLiteral("Extracted 2 archive(s)"));
        QCOMPARE(entries(path(QStringLiteral("b[1]"))), QStringList{QStringLiteral("right.txt")});
        QCOMPARE(entries(path(QStringLiteral("c*"))), QStringList{QStringLiteral("star.txt")});
    }

    void hostileArchivesStayInside_data()
    {
        // OUTSIDE is filled in by the test itself, because the data function runs before init()
        // has made the temporary folder.
        QTest::addColumn<ArchiveItems>("items");
        // unzip's verdict: 0 when it only dropped the "../", 1 (a warning)
        // when it stripped a leading "/", 2 when it refused a member.
        QTest::addColumn<QString>("status");
        using Items = ArchiveItems;
        QTest::newRow("dot dot") << Items{{QStringLiteral("../../outside/evil.txt"), "evil", false}}
                                 << QStringLiteral("Extracted 1 archive(s)");
        QTest::newRow("absolute") << Items{{QStringLiteral("OUTSIDE/evil.txt"), "evil", false}}
                                  << QStringLiteral("Unzip failed: Process exited 1");
        // The first member is a link to the outside folder; writing the second through it would
        // create evil.txt there.
        QTest::newRow("link then write through it")
            << Items{{QStringLiteral("link"), "OUTSIDE", true}, {QStringLiteral("link/evil.txt"), "evil", false}}
            << QStringLiteral("Unzip failed: Process exited 2");
        // Both members share one name. Writing the second through the link left by the first would
        // create the file outside, so the link has to be replaced.
        QTest::newRow("link then file of its name") << Items{{QStringLiteral("evil.txt"), "OUTSIDE/evil.txt", true},
                                                             {QStringLiteral("evil.txt"), "evil", false}}
                                                    << QStringLiteral("Extracted 1 archive(s)");
    }

    void hostileArchivesStayInside()
    {
        QFETCH(ArchiveItems, items);
        QFETCH(QString, status);
        const QString outside = path(QStringLiteral("outside"));
        QDir().mkpath(outside);
        // Bound by reference so that the fetched copy is changed in place: the names of members as
        // well as the contents, which for links are their targets.
        for (auto &[name, content, link] : items) {
            name.replace(QStringLiteral("OUTSIDE"), outside);
            content.replace("OUTSIDE", QFile::encodeName(outside));
        }
        QDir().mkpath(path(QStringLiteral("in/deeper")));
        QVERIFY(buildArchive(path(QStringLiteral("in/deeper/h.zip")), items));
        QCOMPARE(perform(*m_service, DropActionID::Unzip, {path(QStringLiteral("in/deeper/h.zip"))}), status);
        // Three listings cover the ways out. Absolute names and links would land in the outside
        // folder. From in/deeper/h, "../../outside/evil.txt" would lead to in/outside instead,
        // which only the listing of "in" would reveal.
        QCOMPARE(entries(outside), QStringList{});
        QCOMPARE(entries(path(QStringLiteral("in/deeper"))),
                 (QStringList{QStringLiteral("h"), QStringLiteral("h.zip")}));
        QCOMPARE(entries(path(QStringLiteral("in"))), QStringList{QStringLiteral("deeper")});
    }

    // unzip asks for a password when it meets an encrypted member, with nobody there to answer.
    // The action has to come back with an exit status by itself; if none arrives in 10 seconds,
    // perform() returns "<no status>" and the prefix check fails. The exact number is left open.
    void encryptedArchiveDoesNotHang()
    {
        QVERIFY(writeFile(path(QStringLiteral("s/secret.txt")), "secret"));
        QProcess zip;
        zip.setWorkingDirectory(path(QStringLiteral("s")));
        zip.start(QStringLiteral("/usr/bin/zip"),
                  {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("pw"), path(QStringLiteral("locked.zip")),
                   QStringLiteral("secret.txt")});
        QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
        const QString status = perform(*m_service, DropActionID::Unzip, {path(QStringLiteral("locked.zip"))}, 10000);
        QVERIFY2(status.startsWith(QStringLiteral("Unzip failed: Process exited ")), qPrintable(status));
    }
};

QTEST_GUILESS_MAIN(TestArchives)
#include "tst_archives.moc"
