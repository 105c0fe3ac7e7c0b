// Open With and Music against fake XDG application folders whose entries
// run a script that records its arguments.
#include "DropTestUtil.h"
#include "FakeChoiceMenu.h"
#include "XdgApplications.h"

#include <QMimeDatabase>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace DropTest;

namespace {
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Each literal becomes one list element, spaces included, so "/d/b c.txt" stands for a single
// argument.
QStringList L(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out.append(QString::fromUtf8(s));
    return out;
}
} // namespace

// Unlike a folder made anew for each test, m_root and its application entries serve the whole
// class. A test that adds an entry has to remove it again, since others count on exactly twelve
// text applications, no terminal and no audio player.
class TestOpenWith : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_recorder;
    QString m_log;

    QString root(const QString &rel) const { return m_root.filePath(rel); }

    // The id is the file name. The body follows the group header directly, so it has to consist of
    // whole key lines, each with its newline. An earlier entry of the same id is removed first,
    // which lets data rows reuse one name.
    void writeEntry(const QString &dir, const QString &id, const QByteArray &body)
    {
        QFile::remove(dir + QLatin1Char('/') + id);
        QVERIFY(writeFile(dir + QLatin1Char('/') + id, "[Desktop Entry]\nType=Application\n" + body));
    }

    // Gives one string per run, with each argument on its own line and the last newline kept. A
    // missing log means that nothing has run yet.
    QStringList recordedRuns()
    {
        // Only the runs that are complete.
        if (!QFileInfo::exists(m_log))
            return {};
        QString text = QString::fromUtf8(readFile(m_log));
        // Cuts off a run still being written. In "07\n/a\n---\n08\n" the last marker starts at 6,
        // so 10 characters stay and the result is the single run "07\n/a\n".
        text.truncate(text.lastIndexOf(QStringLiteral("---\n")) + 4);
        return text.split(QStringLiteral("---\n"), Qt::SkipEmptyParts);
    }

private Q_SLOTS:
    // The environment has to be in place before anything looks up applications or file types. With
    // every XDG folder below m_root, neither the tester's own applications nor their choices can
    // change the results.
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        qputenv("HOME", QFile::encodeName(root(QStringLiteral("home"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root(QStringLiteral("home/.local/share"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root(QStringLiteral("usr/share"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root(QStringLiteral("home/.config"))));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root(QStringLiteral("etc/xdg"))));
        // This name selects test-mimeapps.list, written below, and rules out the entry that is to
        // be shown in OTHER alone.
        qputenv("XDG_CURRENT_DESKTOP", "TEST");
        // The system's type database, without the system's applications.
        QDir().mkpath(root(QStringLiteral("usr/share")));
        // XDG_DATA_DIRS no longer names the real /usr/share, so the type database has to be linked
        // into the fake one.
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), root(QStringLiteral("usr/share/mime"))));

        m_log = root(QStringLiteral("runs.log"));
        m_recorder = root(QStringLiteral("bin/record"));
        // The braces gather a whole run, marker included, behind one append to the log. "$@" in
        // quotes keeps an argument with spaces in one piece, so the log shows exactly how the
        // program was called.
        QVERIFY(writeFile(m_recorder,
                          "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; echo ---; } >> '"
                              + QFile::encodeName(m_log) + "'\n"));
        // Without the execute permission the entries could not start the script.
        QVERIFY(QFile::setPermissions(m_recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        const QString system = root(QStringLiteral("usr/share/applications"));
        const QString user = root(QStringLiteral("home/.local/share/applications"));
        const QByteArray exec = "Exec=" + QFile::encodeName(m_recorder);
        // Editors 00 to 13 differ in name and in the first argument they pass, so the log tells
        // which one ran. The padding to two digits lets openWithChosenApplication() take the
        // number from the end of a title.
        for (int i = 0; i < 14; ++i) {
            const QByteArray n = QByteArray::number(i).rightJustified(2, '0');
            writeEntry(system, QStringLiteral("editor-%1.desktop").arg(QString::fromLatin1(n)),
                       "Name=Editor " + n + "\nName[de]=Bearbeiter " + n + "\n" + exec + " " + n
                           + " %F\nMimeType=text/plain;\n");
        }
        // This entry and the next two claim text/plain but must not be offered: one is marked
        // hidden, one belongs to another desktop, and one tests for a program that does not exist.
        writeEntry(system, QStringLiteral("hidden.desktop"),
                   "Name=Hidden\nHidden=true\n" + exec + " %F\nMimeType=text/plain;\n");
        writeEntry(system, QStringLiteral("elsewhere.desktop"),
                   "Name=Elsewhere\nOnlyShowIn=OTHER;\n" + exec + " %F\nMimeType=text/plain;\n");
        writeEntry(system, QStringLiteral("tryexec.desktop"),
                   "Name=TryExec\nTryExec=/nonexistent/prog\n" + exec + " %F\nMimeType=text/plain;\n");
        // Has no TryExec, so the missing program shows up only at launch. Its private type keeps
        // it out of the text lists.
        writeEntry(system, QStringLiteral("broken.desktop"),
                   "Name=Broken\nExec=/nonexistent/prog %f\nMimeType=application/x-brimlet-broken;\n");
        // The user's own copy of an entry wins over the system one.
        writeEntry(user, QStringLiteral("editor-03.desktop"),
                   "Name=Editor 03 (mine)\n" + exec + " mine %f\nMimeType=text/plain;\n");

        // Editor 07 is the general default, but the desktop's own list below comes before it.
        // Editor 03 is added, and 05 and 06 are taken away although their entries claim the type.
        QVERIFY(writeFile(root(QStringLiteral("home/.config/mimeapps.list")),
                          "[Default Applications]\ntext/plain=editor-07.desktop\n"
                          "[Added Associations]\ntext/plain=editor-03.desktop;\n"
                          "[Removed Associations]\ntext/plain=editor-05.desktop;editor-06.desktop\n"));
        // The first name has no entry and must be skipped, which makes editor 09 the default.
        QVERIFY(writeFile(root(QStringLiteral("home/.config/test-mimeapps.list")),
                          "[Default Applications]\ntext/plain=missing.desktop;editor-09.desktop\n"));
        QVERIFY(writeFile(root(QStringLiteral("files/a.txt")), "a"));
        // The space, the semicolon and the $(id) would split the name or run a command if a shell
        // ever saw it.
        QVERIFY(writeFile(root(QStringLiteral("files/b c;$(id).txt")), "b"));
        QVERIFY(writeFile(root(QStringLiteral("files/prog.c")), "int main;"));
        // Control bytes under an unknown suffix: neither name nor content makes this text, so the
        // text editors do not apply.
        QVERIFY(writeFile(root(QStringLiteral("files/blob.brimletunknown")), QByteArray(64, '\x01')));
    }

    // Each test and each data row counts its runs from zero.
    void init() { QFile::remove(m_log); }

    void resolverOrder()
    {
        XdgApplications apps;
        // Checks the ground first: if the type database were not found, the order below would fail
        // for an unrelated reason.
        QCOMPARE(QMimeDatabase().mimeTypeForFile(root(QStringLiteral("files/a.txt"))).name(),
                 QStringLiteral("text/plain"));
        const QList<DesktopApplication> list = apps.applicationsFor(root(QStringLiteral("files/a.txt")));
        QStringList ids;
        for (const DesktopApplication &a : list)
            ids.append(a.id);
        // The desktop's own list first, then added associations, then the rest.
        QCOMPARE(ids.value(0), QStringLiteral("editor-09.desktop"));
        QCOMPARE(ids.value(1), QStringLiteral("editor-03.desktop"));
        QCOMPARE(list.value(1).name, QStringLiteral("Editor 03 (mine)"));
        QVERIFY(!ids.contains(QStringLiteral("editor-05.desktop")));
        QVERIFY(!ids.contains(QStringLiteral("editor-06.desktop")));
        QVERIFY(!ids.contains(QStringLiteral("hidden.desktop")));
        QVERIFY(!ids.contains(QStringLiteral("elsewhere.desktop")));
        QVERIFY(!ids.contains(QStringLiteral("tryexec.desktop")));
        // Fourteen editors less the two removed. The user's copy of editor 03 replaces the system
        // one and does not count twice.
        QCOMPARE(ids.size(), 12);
        // An application can be found by several routes, as editor 09 is by default and by type,
        // yet must appear once.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        // A C source is a kind of text: the text handlers apply.
        QCOMPARE(apps.applicationsFor(root(QStringLiteral("files/prog.c"))).value(0).id,
                 QStringLiteral("editor-09.desktop"));
    }

    // The outer list of "runs" holds one argument list per program start. An empty outer list
    // means that the line could not be read; an empty inner list means that it was read but names
    // no program.
    void expandExec_data()
    {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QStringList>>("runs");
        const QStringList two{QStringLiteral("/d/a.txt"), QStringLiteral("/d/b c.txt")};
        QTest::newRow("%F") << S("rec %F") << two << QList<QStringList>{L({"rec", "/d/a.txt", "/d/b c.txt"})};
        // %f takes one file, so two files give two starts, whereas %F above puts both into one.
        QTest::newRow("%f per file") << S("rec %f") << two
                                     << QList<QStringList>{L({"rec", "/d/a.txt"}), L({"rec", "/d/b c.txt"})};
        QTest::newRow("%U") << S("rec %U") << L({"/d/b c.txt"})
                            << QList<QStringList>{L({"rec", "file:///d/b%20c.txt"})};
        QTest::newRow("embedded") << S("rec --file=%f") << L({"/d/a.txt"})
                                  << QList<QStringList>{L({"rec", "--file=/d/a.txt"})};
        QTest::newRow("quotes") << S(R"("/opt/my app/rec" "quoted %F" "a \"b\" \\ \$x" %%lit %F)") << L({"/d/a.txt"})
                                << QList<QStringList>{
                                       L({"/opt/my app/rec", "quoted %F", R"(a "b" \ $x)", "%lit", "/d/a.txt"})};
        // %i becomes two arguments, --icon and the icon name; %c gives the name and %k the path of
        // the entry. %d and %m vanish without leaving an empty argument.
        QTest::newRow("other codes") << S("rec %i %c %k %d %m") << QStringList{}
                                     << QList<QStringList>{L({"rec", "--icon", "ic", "Name", "/e/app.desktop"})};
        // With no code to say where files go, they are put at the end, all in one run.
        QTest::newRow("no file code") << S("rec --new") << two
                                      << QList<QStringList>{L({"rec", "--new", "/d/a.txt", "/d/b c.txt"})};
        QTest::newRow("shell text stays text")
            << S("rec %f") << L({"/d/$(id);`x`.txt"}) << QList<QStringList>{L({"rec", "/d/$(id);`x`.txt"})};
        QTest::newRow("unterminated") << S(R"(rec "open)") << QStringList{} << QList<QStringList>{};
        // Only field codes: no program of its own, and never a file as the program.
        QTest::newRow("only %f") << S("%f") << L({"/d/a.txt"}) << QList<QStringList>{QStringList{}};
        QTest::newRow("only %U, no files") << S("%U") << QStringList{} << QList<QStringList>{QStringList{}};
        QTest::newRow("only %i") << S("%i") << QStringList{} << QList<QStringList>{QStringList{}};
        // %f still asks for one run per file, so two files give two runs, both empty: neither the
        // file nor --flag may move up into the program's place.
        QTest::newRow("file as program") << S("%f --flag") << two << QList<QStringList>{QStringList{}, QStringList{}};
        QTest::newRow("%% program") << S("100%%rec %f") << L({"/d/a.txt"})
                                    << QList<QStringList>{L({"100%rec", "/d/a.txt"})};
    }

    void expandExec()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, files);
        QFETCH(QList<QStringList>, runs);
        DesktopApplication app;
        app.exec = exec;
        app.name = QStringLiteral("Name");
        app.icon = QStringLiteral("ic");
        app.entryPath = QStringLiteral("/e/app.desktop");
        const auto got = DesktopEntries::expandExec(app, files);
        // An empty expectation stands for no result at all, which is different from a result made
        // of empty runs.
        if (runs.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(*got, runs);
    }

    void openWithChosenApplication()
    {
        auto menu = std::make_unique<FakeChoiceMenu>();
        // The service takes over the menu, so this pointer is how the test reads the titles and
        // changes the choice. It is valid as long as the service lives.
        FakeChoiceMenu *fake = menu.get();
        fake->pick = 2;
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        backends.menu = std::move(menu);
        DropActionsService service(nullptr, root(QStringLiteral("home")), std::move(backends));

        const QStringList files{root(QStringLiteral("files/a.txt")), root(QStringLiteral("files/b c;$(id).txt"))};
        QCOMPARE(perform(service, DropActionID::OpenWith, files), QStringLiteral("Open With \u2014 done"));
        // Twelve applications can open the first file, but the menu is given no more than ten.
        QCOMPARE(fake->lastTitles.size(), 10);
        QCOMPARE(fake->lastTitles.first(), QStringLiteral("Editor 09"));
        // The order after the first two is not fixed by this test, so the expected number is read
        // from the title. "Editor 03 (mine)" stands second and cannot turn up here, so the title
        // does end in its number.
        const QString third = fake->lastTitles.at(2);
        // The status can arrive before the started script has written its lines, hence the wait.
        QTRY_COMPARE(recordedRuns().size(), 1);
        // Every file, each as one argument.
        QCOMPARE(recordedRuns().first(),
                 third.right(2) + QLatin1Char('\n') + files[0] + QLatin1Char('\n') + files[1] + QLatin1Char('\n'));

        // Stands for a menu closed without a choice, which is reported as a failure.
        fake->pick = -1;
        QCOMPARE(perform(service, DropActionID::OpenWith, files),
                 QStringLiteral("Open With failed: no application chosen"));
    }

    void openWithFailures()
    {
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        backends.menu = std::make_unique<FakeChoiceMenu>();
        DropActionsService service(nullptr, root(QStringLiteral("home")), std::move(backends));
        QCOMPARE(perform(service, DropActionID::OpenWith, {root(QStringLiteral("files/blob.brimletunknown"))}),
                 QStringLiteral("Open With failed: blob.brimletunknown: no application can open it"));

        // Parsing succeeds although the program is missing; launch() is what finds that out. It
        // returns the error text, beginning with the application's name, or an empty string on
        // success.
        DesktopApplication broken =
            *DesktopEntries::parse(root(QStringLiteral("usr/share/applications/broken.desktop")),
                                   QStringLiteral("broken.desktop"));
        QCOMPARE(XdgApplications().launch(broken, {root(QStringLiteral("files/a.txt"))}),
                 QStringLiteral("Broken: program not found"));
    }

    void entriesThatAreNoFiles()
    {
        // A FIFO would block the read and /dev/zero would never end.
        const QString apps = root(QStringLiteral("usr/share/applications"));
        QVERIFY(::mkfifo(QFile::encodeName(apps + QStringLiteral("/fifo.desktop")).constData(), 0600) == 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), apps + QStringLiteral("/zero.desktop")));
        // The same twelve as in resolverOrder(): the two odd entries add nothing and do not hold
        // up the scan.
        QCOMPARE(XdgApplications().applicationsFor(root(QStringLiteral("files/a.txt"))).size(), 12);
        // The search for a terminal goes through the same folder and has to get past them too. It
        // finds none, as no terminal entry is installed at this point.
        QVERIFY(!DesktopEntries::defaultTerminal());
        QVERIFY(!DesktopEntries::parse(apps + QStringLiteral("/fifo.desktop"), QStringLiteral("fifo.desktop")));
        QVERIFY(!DesktopEntries::parse(apps + QStringLiteral("/zero.desktop"), QStringLiteral("zero.desktop")));
        QVERIFY(QFile::remove(apps + QStringLiteral("/fifo.desktop"))
                && QFile::remove(apps + QStringLiteral("/zero.desktop")));

        // The same parsing from bytes in memory. The path is stored as given and never opened, so
        // it need not exist.
        const auto app = DesktopEntries::parseData("[Desktop Entry]\nType=Application\nName=Bytes\nExec=rec %f\n",
                                                   QStringLiteral("/e/bytes.desktop"), QStringLiteral("bytes.desktop"));
        QVERIFY(app);
        QCOMPARE(app->exec, QStringLiteral("rec %f"));
        QCOMPARE(app->entryPath, QStringLiteral("/e/bytes.desktop"));
    }

    void launchRefusals_data()
    {
        QTest::addColumn<QByteArray>("exec");
        QTest::addColumn<QString>("error");
        QTest::newRow("only %f") << QByteArray("%f") << S("Codes: its command line names no program");
        QTest::newRow("only %U") << QByteArray("%U") << S("Codes: its command line names no program");
        // The entry written by the test has no Icon key, so %i has nothing to expand to.
        QTest::newRow("only %i, no icon") << QByteArray("%i") << S("Codes: its command line names no program");
        QTest::newRow("unterminated") << QByteArray("\"rec") << S("Codes: its command line cannot be read");
    }

    void launchRefusals()
    {
        QFETCH(QByteArray, exec);
        QFETCH(QString, error);
        writeEntry(root(QStringLiteral("usr/share/applications")), QStringLiteral("codes.desktop"),
                   "Name=Codes\nExec=" + exec + "\nMimeType=application/x-brimlet-codes;\n");
        // An entry with an unusable command line still parses; the refusal belongs to launch().
        const auto app = DesktopEntries::parse(root(QStringLiteral("usr/share/applications/codes.desktop")),
                                               QStringLiteral("codes.desktop"));
        QVERIFY(app);
        QCOMPARE(XdgApplications().launch(*app, {root(QStringLiteral("files/a.txt"))}), error);
        // The answer must not depend on the files: with none given, the line is just as unusable.
        QCOMPARE(XdgApplications().launch(*app, {}), error);
        QVERIFY(recordedRuns().isEmpty());
        QFile::remove(root(QStringLiteral("usr/share/applications/codes.desktop")));
    }

    // "terminalEntry" continues an Exec line that the test has begun, hence its leading space.
    // "runWord" is what must stand between the terminal's arguments and the command: the entry's
    // own word, nothing if the key is present but empty, or -e if the key is absent.
    void terminalEntriesRunInTheTerminal_data()
    {
        QTest::addColumn<QByteArray>("terminalEntry");
        QTest::addColumn<QString>("runWord");
        QTest::newRow("its own word") << QByteArray(" term\nX-TerminalArgExec=--run\n") << S("--run\n");
        QTest::newRow("its own word: none") << QByteArray(" term\nX-TerminalArgExec=\n") << QString();
        QTest::newRow("xterm's") << QByteArray(" term\n") << S("-e\n");
    }

    void terminalEntriesRunInTheTerminal()
    {
        QFETCH(QByteArray, terminalEntry);
        QFETCH(QString, runWord);
        const QString apps = root(QStringLiteral("usr/share/applications"));
        writeEntry(apps, QStringLiteral("tui.desktop"),
                   "Name=Tui\nTerminal=true\nExec=" + QFile::encodeName(m_recorder)
                       + " tui %f\nMimeType=text/x-tui;\n");
        const auto tui = DesktopEntries::parse(apps + QStringLiteral("/tui.desktop"), QStringLiteral("tui.desktop"));
        QVERIFY(tui && tui->terminal);
        const QString file = root(QStringLiteral("files/a.txt"));

        // None installed: refused, nothing started.
        QCOMPARE(XdgApplications().launch(*tui, {file}), S("Tui: needs a terminal, and none is installed"));
        // No wait is needed here, as a refused launch starts no program.
        QVERIFY(recordedRuns().isEmpty());

        // The recorder plays the terminal as well. It logs the command it is handed without
        // running it, so one launch leaves one run.
        writeEntry(apps, QStringLiteral("zz-term.desktop"),
                   "Name=Term\nCategories=System;TerminalEmulator;\nExec=" + QFile::encodeName(m_recorder)
                       + terminalEntry);
        QCOMPARE(XdgApplications().launch(*tui, {file}), QString());
        // In the first row the log reads term, --run, the recorder's path, tui and the file, one
        // to a line: the whole command follows the run word as separate arguments.
        QTRY_COMPARE(recordedRuns(), QStringList{S("term\n") + runWord + m_recorder + S("\ntui\n") + file + S("\n")});
        // The next row begins by expecting no terminal, so this entry has to go.
        QFile::remove(apps + QStringLiteral("/zz-term.desktop"));
        QFile::remove(apps + QStringLiteral("/tui.desktop"));
    }

    void music()
    {
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        DropActionsService service(nullptr, root(QStringLiteral("home")), std::move(backends));
        const QStringList files{root(QStringLiteral("files/a.txt")), root(QStringLiteral("files/prog.c"))};

        // No audio player: each file opens with its own default.
        QCOMPARE(perform(service, DropActionID::Music, files), QStringLiteral("Music \u2014 done"));
        // One launch per file, each with its own default.
        QTRY_COMPARE(recordedRuns().size(), 2);

        // Both runs are complete by now, so nothing more is written and the count can begin again.
        QFile::remove(m_log);
        // The player is found by the audio type it claims, not by the files' types: the same text
        // and C files now go to it.
        writeEntry(root(QStringLiteral("usr/share/applications")), QStringLiteral("player.desktop"),
                   "Name=Player\nExec=" + QFile::encodeName(m_recorder) + " player %U\nMimeType=audio/mpeg;\n");
        QCOMPARE(perform(service, DropActionID::Music, files), QStringLiteral("Added 2 file(s) to Music"));
        QTRY_COMPARE(recordedRuns().size(), 1);
        // One start with both files in their given order, as URLs because the entry uses %U.
        QCOMPARE(recordedRuns().first(),
                 QStringLiteral("player\n") + QUrl::fromLocalFile(files[0]).toString() + QLatin1Char('\n')
                     + QUrl::fromLocalFile(files[1]).toString() + QLatin1Char('\n'));
        QFile::remove(root(QStringLiteral("usr/share/applications/player.desktop")));
    }

    // After saving, the folder is opened in whatever handles inode/directory. The log must show
    // the URL of the folder, not of the saved file.
    void shelfShowsItsFolder()
    {
        writeEntry(root(QStringLiteral("usr/share/applications")), QStringLiteral("files.desktop"),
                   "Name=Files\nExec=" + QFile::encodeName(m_recorder) + " files %U\nMimeType=inode/directory;\n");
        DropActionBackends backends;
        backends.applications = std::make_unique<XdgApplications>();
        DropActionsService service(nullptr, root(QStringLiteral("home")), std::move(backends));
        // Nothing has created this folder, so the action has to make it before it can save.
        service.settings()->setShelfFolder(root(QStringLiteral("home/Shelf")));
        QCOMPARE(perform(service, DropActionID::Shelf, {root(QStringLiteral("files/a.txt"))}),
                 QStringLiteral("Saved 1 file(s) to Shelf"));
        QTRY_COMPARE(recordedRuns(),
                     QStringList{QStringLiteral("files\n")
                                 + QUrl::fromLocalFile(root(QStringLiteral("home/Shelf"))).toString()
                                 + QLatin1Char('\n')});
        QFile::remove(root(QStringLiteral("usr/share/applications/files.desktop")));
    }

    // Without an application catalogue Open With has to say so, even for a file that the entries
    // on disk could open.
    void noCatalog()
    {
        DropActionsService service(nullptr, root(QStringLiteral("home")), DropActionBackends{});
        QCOMPARE(perform(service, DropActionID::OpenWith, {root(QStringLiteral("files/a.txt"))}),
                 QStringLiteral("Open With failed: not available"));
    }
};

// Runs without a GUI application object, so no display is needed; the menu is a fake.
QTEST_GUILESS_MAIN(TestOpenWith)
#include "tst_openwith.moc"
