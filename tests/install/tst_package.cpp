// cmake --install and cpack -G DEB on this build, checked the way a user's
// machine takes them: validators, the package's fields and files, and the
// unpacked binary started on a virtual display.
#include "BrimletProcess.h"
#include "LoopbackHttpServer.h"
#include "NotchWindows.h"
#include "PrivateBus.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// The Icon key, the metainfo id and its launchable are compared with this one value. The file
// paths further down spell it out again, so a renamed id has to change in both.
const QString kAppId = QStringLiteral("io.brimlet.Brimlet");

struct Run {
    // Stays -1 for a tool that timed out, did not start or crashed, so a comparison with 0 rejects
    // all three.
    int exitCode = -1;
    QByteArray out;
};

// Runs a tool to its end, stdout and stderr together.
Run run(const QString &program, const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    // Callers show `out` as the failure message, and a tool may complain on either channel, so
    // both end up in one buffer.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Run r;
    // waitForFinished() is also false for a program that never started, so a tool that is not
    // installed takes this branch as well.
    if (!p.waitForFinished(timeoutMs)) {
        // The second wait reaps the killed process before `p` is destroyed and lets readAll()
        // return what it had printed so far.
        p.kill();
        p.waitForFinished();
        r.out = "timed out: " + p.readAll();
        return r;
    }
    r.out = p.readAll();
    // exitCode() means something only after a normal exit, so a crash is mapped to -1 here.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Every file below `root`, relative to it, sorted.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    // Hidden files are included so that a stray dot file shows up in the comparison. Directories
    // are walked but not listed.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
}

// The files an install lays out under its prefix.
QStringList expectedFiles()
{
    // Keep this list sorted: installedTree() compares it directly with the sorted result of
    // filesUnder(). packageFiles() puts usr/ before each path, which leaves the order as it is.
    return {QStringLiteral("bin/brimlet"),
            QStringLiteral("libexec/brimlet/brimlet-fetch"),
            QStringLiteral("libexec/brimlet/brimlet-preferences"),
            QStringLiteral("share/applications/io.brimlet.Brimlet.desktop"),
            QStringLiteral("share/icons/hicolor/scalable/apps/io.brimlet.Brimlet.svg"),
            QStringLiteral("share/metainfo/io.brimlet.Brimlet.metainfo.xml")};
}

// Key=value lines of a desktop entry's main group.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QFile f(path);
    QHash<QString, QString> keys;
    // A file that cannot be opened gives an empty hash, so the failure appears where a caller
    // compares a value.
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    bool inMain = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Each group header switches collecting on or off, so a Name or Exec in a later action
        // group cannot replace the main one. Lines are cut at the first equals sign only: "Exec=a
        // --b=c" gives the key "Exec" and the value "a --b=c".
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

// The Exec value of an autostart entry as a reader splits it: one quoted
// argument here.
QString execProgram(const QString &entryPath)
{
    QString exec = desktopEntry(entryPath).value(QStringLiteral("Exec"));
    // Undoes the two layers in the order a reader does: first the doubled backslashes of the file
    // format, then the quotes around the argument. The text "/a\\b" in quotes becomes /a\b.
    exec.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
    if (exec.startsWith(QLatin1Char('"')) && exec.endsWith(QLatin1Char('"')))
        exec = exec.mid(1, exec.size() - 2);
    return exec;
}
} // namespace

// initTestCase() installs and packs once, and Qt Test skips the other slots if it fails. Each of
// those reads only what it left in m_prefix, m_deb and m_work, not the results of another slot, so
// one can be run alone.
class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installedTree();
    void validatorsAccept_data();
    void validatorsAccept();
    void metadataAgrees();
    void packageFields();
    void packageFiles();
    void unpackedBinaryStarts();

private:
    // Holds the installed tree, the packages and the unpacked root, and removes them all when the
    // test object goes.
    QTemporaryDir m_work;
    QString m_prefix;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    QVERIFY(m_work.isValid());
    // The prefix lies inside the scratch directory, so installing needs no special rights and
    // leaves the machine's own /usr alone.
    m_prefix = m_work.filePath(QStringLiteral("install/usr"));
    const Run install =
        run(QStringLiteral(BRIMLET_CMAKE),
            {QStringLiteral("--install"), QStringLiteral(BRIMLET_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.exitCode == 0, install.out.constData());

    // Passed to cpack with -B, so the package lands in the scratch directory and not in the build
    // tree.
    const QString packages = m_work.filePath(QStringLiteral("packages"));
    const Run cpack = run(QStringLiteral(BRIMLET_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), packages,
                           QStringLiteral("--config"), QStringLiteral(BRIMLET_BUILD_DIR "/CPackConfig.cmake")},
                          120000);
    QVERIFY2(cpack.exitCode == 0, cpack.out.constData());
    // The macro has to be a string literal, as the compiler joins it with its neighbours: version
    // "1.2.3" gives brimlet_1.2.3_amd64.deb. cpack can succeed under another file name, hence the
    // check that this one exists, with cpack's output as the message.
    m_deb = packages + QStringLiteral("/brimlet_" BRIMLET_VERSION "_amd64.deb");
    QVERIFY2(QFile::exists(m_deb), cpack.out.constData());
}

void TestPackage::installedTree()
{
    // Comparing whole lists makes an extra file fail just as a missing one does.
    QCOMPARE(filesUnder(m_prefix), expectedFiles());
    // filesUnder() reports names only, so the execute bits of the program and its two helpers are
    // checked separately.
    QVERIFY(QFileInfo(m_prefix + QStringLiteral("/bin/brimlet")).isExecutable());
    QVERIFY(QFileInfo(m_prefix + QStringLiteral("/libexec/brimlet/brimlet-fetch")).isExecutable());
    QVERIFY(QFileInfo(m_prefix + QStringLiteral("/libexec/brimlet/brimlet-preferences")).isExecutable());
}

void TestPackage::validatorsAccept_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate") << QStringList()
                                   << QStringLiteral("share/applications/io.brimlet.Brimlet.desktop");
    // --no-net keeps the validator from following the addresses in the metainfo, so the result
    // does not depend on a network.
    QTest::newRow("AppStream metainfo") << QStringLiteral("appstreamcli")
                                        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net")}
                                        << QStringLiteral("share/metainfo/io.brimlet.Brimlet.metainfo.xml");
}

void TestPackage::validatorsAccept()
{
    QFETCH(QString, program);
    QFETCH(QStringList, args);
    QFETCH(QString, file);
    // The file goes last, after the row's own options. QFETCH made `args` a local copy, so
    // appending to it does not alter the table.
    const Run check = run(program, args << m_prefix + QLatin1Char('/') + file);
    QVERIFY2(check.exitCode == 0, check.out.constData());
    // Warnings fail too: only pedantic notes may remain.
    QVERIFY2(!check.out.contains("warning") && !check.out.contains("error"), check.out.constData());
}

void TestPackage::metadataAgrees()
{
    const auto entry = desktopEntry(m_prefix + QStringLiteral("/share/applications/io.brimlet.Brimlet.desktop"));
    QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Brimlet"));
    QVERIFY(!entry.value(QStringLiteral("Comment")).isEmpty());
    // A bare name without a directory, so the launcher finds the program through PATH wherever the
    // prefix is.
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("brimlet"));
    // Splitting at the semicolons compares whole category names; a longer name that merely
    // contains "Utility" would not do.
    QVERIFY(entry.value(QStringLiteral("Categories")).split(QLatin1Char(';')).contains(QStringLiteral("Utility")));
    QCOMPARE(entry.value(QStringLiteral("X-GNOME-UsesNotifications")), QStringLiteral("true"));
    // Asks for the key and not its value, so even NoDisplay=false fails.
    QVERIFY(!entry.contains(QStringLiteral("NoDisplay")));
    // The entry's icon is the one installed beside it.
    QCOMPARE(entry.value(QStringLiteral("Icon")), kAppId);
    QFile icon(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + kAppId + QStringLiteral(".svg"));
    QVERIFY(icon.open(QIODevice::ReadOnly));
    QXmlStreamReader svg(&icon);
    // Reading up to the root element is enough to tell an SVG from another kind of file under that
    // name.
    QVERIFY(svg.readNextStartElement());
    QCOMPARE(svg.name(), QLatin1String("svg"));

    // The metainfo names the entry and carries this version's release.
    QFile metainfo(m_prefix + QStringLiteral("/share/metainfo/io.brimlet.Brimlet.metainfo.xml"));
    QVERIFY(metainfo.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&metainfo);
    QString id, launchable;
    QStringList releases;
    // Elements are matched by name at whatever depth they stand. A second id or launchable would
    // replace the first, while release versions are collected in order.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("id"))
            id = xml.readElementText();
        else if (xml.name() == QLatin1String("launchable"))
            launchable = xml.readElementText();
        else if (xml.name() == QLatin1String("release"))
            releases << xml.attributes().value(QLatin1String("version")).toString();
    }
    // atEnd() also turns true on a parse error, so without this check a broken file could pass for
    // one that was read to its end.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(id, kAppId);
    QCOMPARE(launchable, kAppId + QStringLiteral(".desktop"));
    // The list has to hold exactly this version: an older release left beside it fails too.
    QCOMPARE(releases, QStringList{QStringLiteral(BRIMLET_VERSION)});
}

void TestPackage::packageFields()
{
    // Asked for a single field by name, dpkg-deb prints the bare value without its label; trimming
    // takes off the line end.
    auto field = [this](const char *name) {
        return QString::fromUtf8(
                   run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QString::fromLatin1(name)}).out)
            .trimmed();
    };
    QCOMPARE(field("Package"), QStringLiteral("brimlet"));
    QCOMPARE(field("Version"), QStringLiteral(BRIMLET_VERSION));
    QCOMPARE(field("Architecture"), QStringLiteral("amd64"));
    QVERIFY(!field("Maintainer").isEmpty());
    QVERIFY(!field("Description").isEmpty());

    QStringList depends;
    const auto entries = field("Depends").split(QLatin1Char(','));
    // Reduces each dependency to its package name: "libc6 (>= 2.34), zip" gives "libc6" and "zip".
    // Trimming comes first, because the space after a comma would otherwise make the first section
    // empty.
    for (const QString &d : entries)
        depends << d.trimmed().section(QLatin1Char(' '), 0, 0);
    // From dpkg-shlibdeps: the libraries the binary links.
    for (const char *library : {"libc6", "libqt6core6", "libqt6gui6", "libqt6quick6", "libqt6dbus6", "libqt6network6",
                                "libical3", "libpulse0", "libxcb1", "libxcb-xinput0"})
        QVERIFY2(depends.contains(QLatin1String(library)), library);
    // What it opens at run time: the archive tools, the symbol font, the
    // image and icon plugins and the Qt Quick modules its views import.
    for (const char *runtime :
         {"zip", "unzip", "fonts-material-design-icons-iconfont", "qt6-image-formats-plugins", "libqt6svg6",
          "hicolor-icon-theme", "qml6-module-qtquick", "qml6-module-qtquick-controls", "qml6-module-qtquick-layouts",
          "qml6-module-qtquick-shapes"})
        QVERIFY2(depends.contains(QLatin1String(runtime)), runtime);
}

void TestPackage::packageFiles()
{
    const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
    QCOMPARE(list.exitCode, 0);
    QStringList files;
    const auto lines = list.out.split('\n');
    // Lines for regular files start with a dash, so directories, links and the empty piece after
    // the last line end are skipped. Cutting three characters past " ./" leaves "usr/bin/brimlet".
    for (const QByteArray &line : lines) {
        // "-rwxr-xr-x root/root  123 date time ./usr/bin/brimlet"
        if (!line.startsWith('-'))
            continue;
        files << QString::fromUtf8(line.mid(line.indexOf(" ./") + 3));
    }
    files.sort();
    QStringList expected;
    for (const QString &f : expectedFiles())
        expected << QStringLiteral("usr/") + f;
    QCOMPARE(files, expected);
}

void TestPackage::unpackedBinaryStarts()
{
    const QString root = m_work.filePath(QStringLiteral("root"));
    // -x only extracts the files: it installs nothing and runs no maintainer scripts, so no root
    // rights are needed.
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, root});
    QVERIFY2(unpack.exitCode == 0, unpack.out.constData());
    const QString binary = root + QStringLiteral("/usr/bin/brimlet");
    QVERIFY(QFileInfo(binary).isExecutable());

    // The unpacked fetch helper answers from a loopback server on its own.
    const QString helper = root + QStringLiteral("/usr/libexec/brimlet/brimlet-fetch");
    LoopbackHttpServer http;
    QVERIFY(http.listen());
    http.setResponse(QStringLiteral("/ok"), QByteArray("fetched"));
    QProcess fetch;
    fetch.start(helper,
                {QStringLiteral("1024"), QStringLiteral("5000"), http.baseUrl().toString() + QStringLiteral("/ok")});
    // Polling keeps this thread's event loop turning while the helper runs, which a blocking wait
    // would not. start() leaves the state at Starting, so NotRunning cannot match before the
    // helper has had its turn.
    QTRY_COMPARE_WITH_TIMEOUT(fetch.state(), QProcess::NotRunning, 10000);
    QCOMPARE(fetch.exitCode(), 0);
    QCOMPARE(fetch.readAllStandardOutput(), QByteArray("fetched"));

    VirtualDisplay display;
    QVERIFY(display.isRunning());
    PrivateBus bus;
    QVERIFY(bus.isRunning());
    QProcessEnvironment env = display.environment(bus.environment());
    // The unpacked share directory comes first so that the package's own files win, with the
    // system's still reachable behind it.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("/usr/share:/usr/share"));
    // Every QML import the views make is logged with where it came from.
    env.insert(QStringLiteral("QML_IMPORT_TRACE"), QStringLiteral("1"));
    BrimletProcess brimlet(env);
    brimlet.setBinary(binary);
    QVERIFY(brimlet.start());
    QVERIFY2(brimlet.waitForLog("applicationDidFinishLaunching", 20000), brimlet.log().constData());
    // Comparing the whole list also rules out a second notch window.
    QTRY_COMPARE_WITH_TIMEOUT(notchWindows(display), QStringList{QStringLiteral("860,0 200x36")}, 10000);

    // The first start's question: yes registers the unpacked binary itself.
    QByteArray question;
    // The assignment inside the condition keeps the last search result for the lines below. The
    // anchored pattern does not match the title "Brimlet Preferences".
    QTRY_VERIFY_WITH_TIMEOUT(!(question = display
                                              .run(QStringLiteral("xdotool"),
                                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                    QStringLiteral("--name"), QStringLiteral("^Brimlet$")})
                                              .trimmed())
                                  .isEmpty(),
                             10000);
    // xdotool prints one window id per line; the first match is used.
    const QString window = QString::fromLatin1(question.split('\n').first());
    bool ok = false;
    // --sync waits until the focus has really moved. The key press below names no window and goes
    // to whichever has the focus, so it could otherwise miss the question.
    display.run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, &ok);
    QVERIFY(ok);
    display.run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, &ok);
    QVERIFY(ok);
    QVERIFY2(brimlet.waitForLog("Registered as login item", 10000), brimlet.log().constData());
    const QString entry = brimlet.homePath() + QStringLiteral("/config/autostart/brimlet.desktop");
    // The entry must hold the path with symbolic links resolved, which matters where the temporary
    // directory is itself reached through a link.
    QCOMPARE(execProgram(entry), QFileInfo(binary).canonicalFilePath());

    // Starting it again opens the Preferences window of the running one.
    BrimletProcess second(env);
    second.setBinary(binary);
    QVERIFY(second.start());
    // The second process has to end by itself with code 0, while the effect is looked for in the
    // log and windows of the first.
    QVERIFY(second.process().waitForFinished(20000));
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY2(brimlet.waitForLog("openPreferences", 10000), brimlet.log().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!display
                                  .run(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), QStringLiteral("^Brimlet Preferences$")})
                                  .trimmed()
                                  .isEmpty(),
                             10000);
    QVERIFY2(brimlet.isRunning(), brimlet.log().constData());

    // Taken only now, after both the notch and the Preferences window have opened, so the import
    // trace covers the two modules checked below.
    const QByteArray log = brimlet.log();
    QVERIFY2(!log.contains("failed to load"), log.constData());
    // Its web requests go through the helper unpacked beside it.
    const QByteArray through = "fetching through " + QFileInfo(helper).canonicalFilePath().toUtf8();
    QVERIFY2(log.contains(through), log.constData());
    // Brimlet's own modules are compiled in and Qt Quick's come from the
    // system: nothing is read from this build or its sources.
    QVERIFY(log.contains("qrc:/Brimlet/App/"));
    // These two matches also prove that import tracing was on; without them the absence checks
    // that follow would pass on a log that traced nothing.
    QVERIFY(log.contains("qrc:/Brimlet/Preferences/"));
    QVERIFY(!log.contains(BRIMLET_SOURCE_DIR));
    QVERIFY(!log.contains(BRIMLET_BUILD_DIR));
}

// The test itself opens no window, so it needs an event loop but no display. The windows belong to
// the processes started on the virtual one.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
