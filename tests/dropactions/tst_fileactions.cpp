// Shelf, copy, move and trash on real folders on two file systems.
#include "DropTestUtil.h"
#include "FileOps.h"
#include "SettingsStore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DropTest;

// Drives DropActionsService through shelf, copy, move and trash on real files, and calls FileOps
// directly for naming, temporary folders and listings. Qt Test runs init before and cleanup after
// every data row, so a row starts with new folders, a new store and a new service. The usual path
// is to lay out files, point the settings at a target, call perform, then compare the status text
// and the folder entries. Tests that must act while the work runs call the service's own perform
// and watch actionFinished with a QSignalSpy. Whether source and target share a file system
// decides if a move can be a rename or has to copy and delete.
class TestFileActions : public QObject
{
    Q_OBJECT

    // /tmp and /dev/shm are different file systems here.
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_shm;
    std::unique_ptr<SettingsStore> m_store;
    // Built with the raw pointer held by m_store, so it is declared after it: members are
    // destroyed in reverse order, which takes the service down before the store.
    std::unique_ptr<DropActionsService> m_service;

    // Builds a path and creates nothing. An empty rel gives the temporary folder itself, which is
    // how tmp({}) serves as a target folder.
    QString tmp(const QString &rel) const { return m_tmp->filePath(rel); }
    QString shm(const QString &rel) const { return m_shm->filePath(rel); }

private Q_SLOTS:
    // Without /dev/shm there is no second file system to test against. A failure in initTestCase
    // makes Qt Test run none of the test functions.
    void initTestCase() { QVERIFY(QDir(QStringLiteral("/dev/shm")).exists()); }

    void init()
    {
        // Assigning a new QTemporaryDir destroys the one from the previous row and deletes its
        // tree. By then cleanup has already destroyed the service that worked in it.
        m_tmp = std::make_unique<QTemporaryDir>();
        m_shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/brimlet-XXXXXX"));
        QVERIFY(m_tmp->isValid() && m_shm->isValid());
        // The home trash lies in Trash below XDG_DATA_HOME, so trashed files end up in data/Trash,
        // where the tests read them, and not in the trash of the user running the tests. The path
        // changes with m_tmp, so it is set again for every row.
        qputenv("XDG_DATA_HOME", QFile::encodeName(tmp(QStringLiteral("data"))));
        QDir().mkpath(tmp(QStringLiteral("data")));
        m_store = std::make_unique<SettingsStore>();
        m_service =
            std::make_unique<DropActionsService>(m_store.get(), tmp(QStringLiteral("Desktop")), DropActionBackends{});
        QDir().mkpath(tmp(QStringLiteral("Desktop")));
    }

    void cleanup()
    {
        // The service goes first because it was given the store's pointer. The folders stay on
        // disk until the next init replaces them or the test object is destroyed.
        m_service.reset();
        m_store.reset();
    }

    // The rows spell out one rule: the number goes before the last dot, unless there is no dot or
    // the dot is the first or last character; then it goes at the end.
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("extension") << "Report.pdf"
                                   << "Report 1.pdf"
                                   << "Report 2.pdf";
        QTest::newRow("folder") << "Photos"
                                << "Photos 1"
                                << "Photos 2";
        // Only the last dot counts, the one at index 11: "archive.tar" + " 1" + ".gz".
        QTest::newRow("two dots") << "archive.tar.gz"
                                  << "archive.tar 1.gz"
                                  << "archive.tar 2.gz";
        QTest::newRow("leading dot") << ".bashrc"
                                     << ".bashrc 1"
                                     << ".bashrc 2";
        QTest::newRow("dot only extension") << ".zip"
                                            << ".zip 1"
                                            << ".zip 2";
        // The dot is the last character, so there is no extension to keep and the number follows
        // the dot.
        QTest::newRow("trailing dot") << "odd."
                                      << "odd. 1"
                                      << "odd. 2";
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(FileOps::numberedName(name, 1), first);
        QCOMPARE(FileOps::numberedName(name, 2), second);
    }

    // Runs one path through three states: free, so it comes back unchanged; taken, so number 1;
    // number 1 taken as well, so number 2.
    void uniqueDestinationSkipsTakenNames()
    {
        const QString report = tmp(QStringLiteral("Report.pdf"));
        QCOMPARE(*FileOps::uniqueDestination(report), report);
        QVERIFY(writeFile(report, "x"));
        QCOMPARE(*FileOps::uniqueDestination(report), tmp(QStringLiteral("Report 1.pdf")));
        // A dangling link is taken too.
        QVERIFY(::symlink("/nonexistent/target", QFile::encodeName(tmp(QStringLiteral("Report 1.pdf")))) == 0);
        // An existence check that follows links, as QFileInfo::exists does, would report "Report
        // 1.pdf" as free because its target does not exist. The name is occupied all the same, so
        // the answer has to be number 2.
        QCOMPARE(*FileOps::uniqueDestination(report), tmp(QStringLiteral("Report 2.pdf")));
    }

    // Covers a name clash: the file already in the target keeps its content, the incoming one is
    // numbered, and the source stays.
    void copyKeepsBoth()
    {
        const QString target = tmp(QStringLiteral("Copies"));
        QVERIFY(writeFile(target + QStringLiteral("/a.txt"), "old"));
        QVERIFY(writeFile(shm(QStringLiteral("a.txt")), "new"));
        m_service->settings()->setCopyFolder(target);
        QCOMPARE(perform(*m_service, DropActionID::Copy, {shm(QStringLiteral("a.txt"))}),
                 QStringLiteral("Copied 1 file(s)"));
        QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("old"));
        QCOMPARE(readFile(target + QStringLiteral("/a 1.txt")), QByteArray("new"));
        QCOMPARE(readFile(shm(QStringLiteral("a.txt"))), QByteArray("new"));
        // "a 1.txt" sorts before "a.txt" because a space comes before a dot. entries() also lists
        // hidden names, so an exact list shows that no temporary file is left.
        QCOMPARE(entries(target), (QStringList{QStringLiteral("a 1.txt"), QStringLiteral("a.txt")}));
    }

    // Links must be copied as links, whether relative, dangling or pointing upwards. The folder
    // inner has mode 0555, and an ordinary user cannot create files in such a folder, so a copy
    // has to fill it before giving it that mode. The chmods at the end restore write permission so
    // that the temporary folders can be deleted.
    void copyFolderTreeWithLinks()
    {
        const QString src = shm(QStringLiteral("Photos"));
        QVERIFY(writeFile(src + QStringLiteral("/inner/p.jpg"), "jpg"));
        QVERIFY(::symlink("inner/p.jpg", QFile::encodeName(src + QStringLiteral("/rel-link"))) == 0);
        QVERIFY(::symlink("/nonexistent", QFile::encodeName(src + QStringLiteral("/dangling"))) == 0);
        // A link to a folder above: followed, it would never end.
        QVERIFY(::symlink("..", QFile::encodeName(src + QStringLiteral("/inner/up"))) == 0);
        ::chmod(QFile::encodeName(src + QStringLiteral("/inner")).constData(), 0555);

        const QString target = tmp(QStringLiteral("Copies"));
        // An empty folder of the same name takes "Photos", so the copy has to become "Photos 1"
        // and must not merge into it.
        QDir().mkpath(target + QStringLiteral("/Photos"));
        m_service->settings()->setCopyFolder(target);
        // The count is of dropped items, not of the files inside them: a whole folder is 1.
        QCOMPARE(perform(*m_service, DropActionID::Copy, {src}), QStringLiteral("Copied 1 file(s)"));
        const QString copy = target + QStringLiteral("/Photos 1");
        QCOMPARE(readFile(copy + QStringLiteral("/inner/p.jpg")), QByteArray("jpg"));
        // The link text "inner/p.jpg" is kept as it is, so it now resolves inside the copy. A link
        // rewritten to an absolute path into the source would give a path under /dev/shm here.
        QCOMPARE(QFileInfo(copy + QStringLiteral("/rel-link")).symLinkTarget(), copy + QStringLiteral("/inner/p.jpg"));
        QVERIFY(QFileInfo(copy + QStringLiteral("/dangling")).isSymLink());
        QVERIFY(QFileInfo(copy + QStringLiteral("/inner/up")).isSymLink());
        QCOMPARE(QFileInfo(copy + QStringLiteral("/inner")).permissions() & QFile::WriteOwner, QFile::Permissions{});
        // Only the final names are left.
        QCOMPARE(entries(target), (QStringList{QStringLiteral("Photos"), QStringLiteral("Photos 1")}));
        ::chmod(QFile::encodeName(src + QStringLiteral("/inner")).constData(), 0755);
        ::chmod(QFile::encodeName(copy + QStringLiteral("/inner")).constData(), 0755);
    }

    // A dropped folder arrives whole or not at all. The pipe inside makes the copy fail, and a.txt
    // must not remain in the target even if it was copied before the pipe was reached.
    void failedFolderCopyLeavesNothing()
    {
        const QString src = shm(QStringLiteral("Project"));
        QVERIFY(writeFile(src + QStringLiteral("/a.txt"), "a"));
        // Opening a FIFO for reading blocks until a writer opens it, so a copy that simply opened
        // everything would hang here and never report an error.
        QVERIFY(::mkfifo(QFile::encodeName(src + QStringLiteral("/pipe")).constData(), 0600) == 0);
        const QString target = tmp(QStringLiteral("Copies"));
        QDir().mkpath(target);
        m_service->settings()->setCopyFolder(target);
        const QString status = perform(*m_service, DropActionID::Copy, {src});
        // The status names the entry that failed, "pipe", and not the dropped folder. Only the
        // start of the text is compared.
        QVERIFY2(status.startsWith(QStringLiteral("Copy failed: pipe: ")), qPrintable(status));
        QCOMPARE(entries(target), QStringList{});
    }

    void specialFilesRefused_data()
    {
        QTest::addColumn<DropActionID>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("copy") << DropActionID::Copy << QStringLiteral("Copy");
        QTest::newRow("move") << DropActionID::Move << QStringLiteral("Move");
        QTest::newRow("shelf") << DropActionID::Shelf << QStringLiteral("Shelf");
    }

    // Here the pipe itself is dropped. All three actions must refuse it with the same reason after
    // their own title, and leave it in place.
    void specialFilesRefused()
    {
        QFETCH(DropActionID, action);
        QFETCH(QString, title);
        const QString fifo = shm(QStringLiteral("pipe"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        m_service->settings()->setCopyFolder(tmp({}));
        m_service->settings()->setMoveFolder(tmp({}));
        QCOMPARE(perform(*m_service, action, {fifo}),
                 title + QStringLiteral(" failed: pipe: not a regular file, folder or link"));
        QVERIFY(QFileInfo(fifo).exists());
    }

    void partialFailure_data()
    {
        QTest::addColumn<DropActionID>("action");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("copy") << DropActionID::Copy << QStringLiteral("Copy failed: ");
        QTest::newRow("move") << DropActionID::Move << QStringLiteral("Move failed: ");
        QTest::newRow("trash") << DropActionID::Trash << QStringLiteral("Trash failed: ");
    }

    // The middle one of three paths, b.txt, is never created. Items are handled in the order of
    // the drop and the work stops at the first error, so a.txt is done, b.txt is reported and
    // c.txt is never reached. There is no rollback of a.txt. With the source in tmp and the target
    // in shm, the move row crosses file systems.
    void partialFailure()
    {
        QFETCH(DropActionID, action);
        QFETCH(QString, prefix);
        const QString a = tmp(QStringLiteral("src/a.txt"));
        const QString c = tmp(QStringLiteral("src/c.txt"));
        QVERIFY(writeFile(a, "a") && writeFile(c, "c"));
        const QString target = shm(QStringLiteral("out"));
        QDir().mkpath(target);
        m_service->settings()->setCopyFolder(target);
        m_service->settings()->setMoveFolder(target);
        const QString status = perform(*m_service, action, {a, tmp(QStringLiteral("src/b.txt")), c});
        QCOMPARE(status, prefix + QStringLiteral("b.txt: No such file or directory"));
        // The first stays done, the third is untouched.
        QVERIFY(QFileInfo::exists(c));
        // Trash takes no target folder from the settings, so its result is looked up in the trash
        // set up by init.
        if (action == DropActionID::Trash) {
            QVERIFY(!QFileInfo::exists(a));
            QCOMPARE(readFile(tmp(QStringLiteral("data/Trash/files/a.txt"))), QByteArray("a"));
        } else {
            QCOMPARE(entries(target), QStringList{QStringLiteral("a.txt")});
            // One comparison serves both rows: after a copy the source must still exist, after a
            // move it must be gone.
            QCOMPARE(QFileInfo::exists(a), action == DropActionID::Copy);
        }
    }

    void folderNeverIntoItself_data()
    {
        QTest::addColumn<DropActionID>("action");
        QTest::addColumn<QString>("status");
        QTest::newRow("copy") << DropActionID::Copy
                              << QStringLiteral("Copy failed: src: cannot copy a folder into itself");
        QTest::newRow("move") << DropActionID::Move
                              << QStringLiteral("Move failed: src: cannot move a folder into itself");
    }

    // The target is src/sub, inside the dropped folder. A copy there would keep finding its own
    // output while walking the source, so both actions must refuse before anything is written.
    void folderNeverIntoItself()
    {
        QFETCH(DropActionID, action);
        QFETCH(QString, status);
        const QString src = tmp(QStringLiteral("src"));
        QVERIFY(writeFile(src + QStringLiteral("/sub/f.txt"), "f"));
        m_service->settings()->setCopyFolder(src + QStringLiteral("/sub"));
        m_service->settings()->setMoveFolder(src + QStringLiteral("/sub"));
        QCOMPARE(perform(*m_service, action, {src}), status);
        // sub still holds just its own file, so not even a temporary entry was left by the
        // refusal.
        QCOMPARE(entries(src + QStringLiteral("/sub")), QStringList{QStringLiteral("f.txt")});
    }

    // rename() cannot cross file systems, so this move has to copy to the target and then delete
    // the source. It covers a nested folder and a file whose name is already taken in the target.
    void moveAcrossFileSystems()
    {
        const QString src = shm(QStringLiteral("Album"));
        QVERIFY(writeFile(src + QStringLiteral("/one.txt"), "1"));
        QVERIFY(writeFile(src + QStringLiteral("/deep/two.txt"), "2"));
        QVERIFY(writeFile(shm(QStringLiteral("loose.txt")), "loose"));
        const QString target = tmp(QStringLiteral("Moved"));
        QVERIFY(writeFile(target + QStringLiteral("/loose.txt"), "mine"));
        m_service->settings()->setMoveFolder(target);
        // Two items were dropped, so the status says 2 although three files were moved.
        QCOMPARE(perform(*m_service, DropActionID::Move, {src, shm(QStringLiteral("loose.txt"))}),
                 QStringLiteral("Moved 2 file(s)"));
        QVERIFY(!QFileInfo::exists(src));
        QVERIFY(!QFileInfo::exists(shm(QStringLiteral("loose.txt"))));
        QCOMPARE(readFile(target + QStringLiteral("/Album/deep/two.txt")), QByteArray("2"));
        QCOMPARE(readFile(target + QStringLiteral("/loose.txt")), QByteArray("mine"));
        QCOMPARE(readFile(target + QStringLiteral("/loose 1.txt")), QByteArray("loose"));
        QCOMPARE(entries(target),
                 (QStringList{QStringLiteral("Album"), QStringLiteral("loose 1.txt"), QStringLiteral("loose.txt")}));
    }

    // The source may be deleted only once the whole copy has succeeded. The pipe makes the copy
    // fail, so one.txt must survive in the source and the target must end up empty.
    void failedCrossMoveKeepsSource()
    {
        const QString src = shm(QStringLiteral("Album"));
        QVERIFY(writeFile(src + QStringLiteral("/one.txt"), "1"));
        QVERIFY(::mkfifo(QFile::encodeName(src + QStringLiteral("/pipe")).constData(), 0600) == 0);
        const QString target = tmp(QStringLiteral("Moved"));
        QDir().mkpath(target);
        m_service->settings()->setMoveFolder(target);
        const QString status = perform(*m_service, DropActionID::Move, {src});
        QVERIFY2(status.startsWith(QStringLiteral("Move failed: ")), qPrintable(status));
        QCOMPARE(readFile(src + QStringLiteral("/one.txt")), QByteArray("1"));
        QCOMPARE(entries(target), QStringList{});
    }

    void moveWithinFileSystemAndAlreadyThere()
    {
        const QString target = tmp(QStringLiteral("Moved"));
        QVERIFY(writeFile(target + QStringLiteral("/here.txt"), "here"));
        // Through ".." this is elsewhere/link-me.txt. Moved exists by now because the previous
        // step wrote a file into it, so the path resolves.
        QVERIFY(writeFile(tmp(QStringLiteral("Moved/../elsewhere/link-me.txt")), "x"));
        // The link is relative and link-me.txt is not moved with it, so in Moved it points to
        // nothing. That is why the check below uses isSymLink: QFileInfo::exists would report
        // false.
        QVERIFY(::symlink("link-me.txt", QFile::encodeName(tmp(QStringLiteral("elsewhere/link")))) == 0);
        m_service->settings()->setMoveFolder(target);
        // here.txt already lies in the target folder, so it is neither counted nor renamed to
        // "here 1.txt". Two items are dropped and the status says 1.
        QCOMPARE(perform(*m_service, DropActionID::Move,
                         {target + QStringLiteral("/here.txt"), tmp(QStringLiteral("elsewhere/link"))}),
                 QStringLiteral("Moved 1 file(s)"));
        // The link moved as a link; the file already there stayed put.
        QVERIFY(QFileInfo(target + QStringLiteral("/link")).isSymLink());
        QCOMPARE(entries(target), (QStringList{QStringLiteral("here.txt"), QStringLiteral("link")}));
    }

    // A move target that does not exist is an error and is not created, unlike the shelf folder in
    // shelf(). The status names the target folder, since that is what could not be found.
    void missingTargetFolder()
    {
        QVERIFY(writeFile(tmp(QStringLiteral("a.txt")), "a"));
        m_service->settings()->setMoveFolder(tmp(QStringLiteral("gone")));
        QCOMPARE(perform(*m_service, DropActionID::Move, {tmp(QStringLiteral("a.txt"))}),
                 QStringLiteral("Move failed: gone: No such file or directory"));
        QVERIFY(QFileInfo::exists(tmp(QStringLiteral("a.txt"))));
    }

    // The shelf folder is created on demand together with its parents, and shelving copies, so the
    // sources stay.
    void shelf()
    {
        const QString shelf = tmp(QStringLiteral("deep/er/Shelf"));
        m_service->settings()->setShelfFolder(shelf);
        // Storing the setting alone must not create the folder; the first drop does.
        QVERIFY(!QFileInfo::exists(shelf));
        QVERIFY(writeFile(shm(QStringLiteral("a.txt")), "a"));
        QVERIFY(writeFile(shm(QStringLiteral("b/b.txt")), "b"));
        QCOMPARE(perform(*m_service, DropActionID::Shelf, {shm(QStringLiteral("a.txt")), shm(QStringLiteral("b"))}),
                 QStringLiteral("Saved 2 file(s) to Shelf"));
        // The same file shelved a second time is numbered like any other clash and does not
        // replace the first one.
        QCOMPARE(perform(*m_service, DropActionID::Shelf, {shm(QStringLiteral("a.txt"))}),
                 QStringLiteral("Saved 1 file(s) to Shelf"));
        QCOMPARE(entries(shelf),
                 (QStringList{QStringLiteral("a 1.txt"), QStringLiteral("a.txt"), QStringLiteral("b")}));
        QVERIFY(QFileInfo::exists(shm(QStringLiteral("a.txt"))));
    }

    // The shelf path is taken by a regular file, so the folder cannot be made. The error names the
    // shelf and not the dropped a.txt, although both are files in the same folder.
    void shelfThatIsAFile()
    {
        QVERIFY(writeFile(tmp(QStringLiteral("Shelf")), "a file where the shelf belongs"));
        QVERIFY(writeFile(tmp(QStringLiteral("a.txt")), "a"));
        m_service->settings()->setShelfFolder(tmp(QStringLiteral("Shelf")));
        QCOMPARE(perform(*m_service, DropActionID::Shelf, {tmp(QStringLiteral("a.txt"))}),
                 QStringLiteral("Shelf failed: Shelf: Not a directory"));
    }

    // A file and a folder are trashed in one drop. The trash keeps the content under files and a
    // matching .trashinfo record under info; the folder gets a single record for its whole tree.
    void trash()
    {
        QVERIFY(writeFile(tmp(QStringLiteral("x/one.txt")), "1"));
        QVERIFY(writeFile(tmp(QStringLiteral("x/dir/two.txt")), "2"));
        QCOMPARE(perform(*m_service, DropActionID::Trash,
                         {tmp(QStringLiteral("x/one.txt")), tmp(QStringLiteral("x/dir"))}),
                 QStringLiteral("Moved 2 file(s) to Trash"));
        // The parent folder x stays and is merely emptied.
        QCOMPARE(entries(tmp(QStringLiteral("x"))), QStringList{});
        QCOMPARE(readFile(tmp(QStringLiteral("data/Trash/files/one.txt"))), QByteArray("1"));
        QVERIFY(QFileInfo::exists(tmp(QStringLiteral("data/Trash/info/dir.trashinfo"))));
    }

    // The settings that count are those at the moment of the drop. The target is changed right
    // after perform returns and before the result has arrived, so a worker that read the setting
    // later would write into "second".
    void settingsOfTheDropAreUsed()
    {
        QVERIFY(writeFile(tmp(QStringLiteral("a.txt")), "a"));
        QDir().mkpath(shm(QStringLiteral("first")));
        QDir().mkpath(shm(QStringLiteral("second")));
        m_service->settings()->setCopyFolder(shm(QStringLiteral("first")));
        QSignalSpy spy(m_service.get(), &DropActionsService::actionFinished);
        m_service->perform(DropActionID::Copy, urls({tmp(QStringLiteral("a.txt"))}));
        m_service->settings()->setCopyFolder(shm(QStringLiteral("second")));
        // QSignalSpy::wait needs a signal emitted after it is called, so this also relies on the
        // result not being delivered inside perform.
        QVERIFY(spy.wait());
        QCOMPARE(entries(shm(QStringLiteral("first"))), QStringList{QStringLiteral("a.txt")});
        QCOMPARE(entries(shm(QStringLiteral("second"))), QStringList{});
    }

    void nonLocalFiles()
    {
        QSignalSpy spy(m_service.get(), &DropActionsService::actionFinished);
        // A network path spelled as a local one reaches no file either.
        m_service->perform(DropActionID::Copy,
                           {QUrl(QStringLiteral("https://example.invalid/a.txt")),
                            QUrl(QStringLiteral("file:////evil/a.txt"))});
        // There is no wait here: with nothing to work on, the signal must already have been
        // emitted when perform returns.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(m_service->lastStatus(), QStringLiteral("Copy failed: no local files"));
    }

    // Linux limits a file name to 255 bytes, not letters, so the rows reach that limit with
    // letters of one to four bytes in UTF-8. Code that cuts a name to make room for a temporary
    // suffix has to count bytes and must not split a letter.
    void longNames_data()
    {
        QTest::addColumn<DropActionID>("action");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        // 251 letters and the four of ".txt" make 255 bytes.
        const QString ascii = QString(251, QLatin1Char('n')) + QStringLiteral(".txt");
        const QString twoByte = QString(127, QChar(0x00e9)) + QLatin1Char('x'); // 255 bytes
        const QString threeByte = QString(85, QChar(0x65e5)); // 255 bytes
        QString fourByte;
        // 63 letters of 4 bytes make 252; one more would be 256 and no longer fit. The character
        // lies outside the 16-bit range of a QChar, so it is built from UTF-32 and takes two
        // QChars.
        for (int i = 0; i < 63; ++i)
            fourByte += QString::fromUcs4(U"\U0001F600", 1); // 252 bytes
        QTest::newRow("copy, 255 bytes") << DropActionID::Copy << ascii << false;
        QTest::newRow("copy, two-byte letters") << DropActionID::Copy << twoByte << false;
        QTest::newRow("copy a folder, three-byte letters") << DropActionID::Copy << threeByte << true;
        QTest::newRow("move across, four-byte letters") << DropActionID::Move << fourByte << false;
        QTest::newRow("move a folder across") << DropActionID::Move << twoByte << true;
        QTest::newRow("shelf") << DropActionID::Shelf << threeByte << false;
    }

    void longNames()
    {
        QFETCH(DropActionID, action);
        QFETCH(QString, name);
        QFETCH(bool, folder);
        // Guards the rows themselves: the byte counts hold only if encodeName writes UTF-8. With
        // another encoding the names might not come near the limit and the test would show
        // nothing.
        QVERIFY(QFile::encodeName(name).size() >= 252 && QFile::encodeName(name).size() <= 255);
        const QString src = shm(name);
        QVERIFY(writeFile(folder ? src + QStringLiteral("/inner.txt") : src, "long"));
        const QString target = tmp(QStringLiteral("out"));
        QDir().mkpath(target);
        // All three targets are set so that one body can serve every action.
        m_service->settings()->setCopyFolder(target);
        m_service->settings()->setMoveFolder(target);
        m_service->settings()->setShelfFolder(target);
        const QString status = perform(*m_service, action, {src});
        // The success texts differ by action, so the test checks only that the status reports no
        // failure.
        QVERIFY2(!status.contains(QStringLiteral("failed")), qPrintable(status));
        // The name must arrive complete. Shortening is acceptable for a temporary name, never for
        // the final one.
        QCOMPARE(entries(target), QStringList{name});
        const QString arrived = target + QLatin1Char('/') + name;
        QCOMPARE(readFile(folder ? arrived + QStringLiteral("/inner.txt") : arrived), QByteArray("long"));
        QCOMPARE(QFileInfo::exists(src), action != DropActionID::Move);
    }

    // The accepted form is a dot, some text, ".brimlet-" and eight characters, which adds 18 bytes
    // to the text. Wrapped around a whole name it would still fit at 237 bytes (255) and no longer
    // at 238 (256), so the loop covers both sides of that point.
    void temporaryNamesFit()
    {
        // Every byte count of name near the limit gives a name that fits.
        for (int n = 225; n <= 255; ++n) {
            // Gives exactly n bytes in UTF-8: for n = 225, 112 two-byte letters and one "x".
            const QString name = QString(n / 2, QChar(0x00e9)) + QString(n % 2, QLatin1Char('x'));
            const FileOps::Result work = FileOps::createTempFolder(tmp({}));
            QVERIFY(work.ok());
            // Names that are created must also be recognised, or a leftover folder would never be
            // found by the cleaning at start.
            QVERIFY(FileOps::isTemporaryName(QFileInfo(work.path).fileName()));
            QVERIFY(FileOps::removeTree(work.path));
            QVERIFY(writeFile(shm(name), "x"));
            const FileOps::Result copied = FileOps::copyItem(shm(name), tmp({}));
            QVERIFY2(copied.ok(), qPrintable(copied.error));
            QCOMPARE(copied.path, tmp(name));
            QVERIFY(QFile::remove(copied.path) && QFile::remove(shm(name)));
        }
        // Each of the four names breaks the form in one way: capitals in the suffix, no leading
        // dot, no text before ".brimlet-", and seven characters at the end. Recognised names may
        // be deleted as leftovers, so near misses must be rejected.
        QVERIFY(!FileOps::isTemporaryName(QStringLiteral(".a.brimlet-ABCDEFGH")));
        QVERIFY(!FileOps::isTemporaryName(QStringLiteral("a.brimlet-abcdefgh")));
        QVERIFY(!FileOps::isTemporaryName(QStringLiteral(".brimlet-abcdefgh")));
        QVERIFY(!FileOps::isTemporaryName(QStringLiteral(".a.brimlet-abcdefg")));
    }

    void folderThatCannotBeListedToItsEnd()
    {
        // A process's fd folder fails to list once the process is gone: a
        // real readdir error, which a copy must not take for the end.
        QProcess child;
        // The child only has to stay alive until its fd folder has been opened.
        child.start(QStringLiteral("sleep"), {QStringLiteral("30")});
        QVERIFY(child.waitForStarted());
        const QByteArray fdDir = "/proc/" + QByteArray::number(child.processId()) + "/fd";
        // Must be opened while the child lives; afterwards the open itself would fail and
        // readEntries would not be tested.
        const int fd = ::open(fdDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        child.kill();
        // Waiting also reaps the child. As a zombie it would still have its entry in /proc, and
        // the listing would not fail as intended.
        QVERIFY(child.waitForFinished());
        QList<QByteArray> names;
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // Code that ignored this would return 0 with an incomplete list, and a move could then
        // delete files that were never copied.
        QCOMPARE(FileOps::readEntries(fd, &names), ENOENT);

        // The counter-check on an ordinary folder. It is opened before the two files are written,
        // but the listing is read afterwards and so contains them.
        const int ok = ::open(QFile::encodeName(m_shm->path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(writeFile(shm(QStringLiteral("a")), "a") && writeFile(shm(QStringLiteral("b")), "b"));
        names.clear();
        QCOMPARE(FileOps::readEntries(ok, &names), 0);
        // readdir promises no order, so the names are sorted before comparing. "." and ".." must
        // not be among them.
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QList<QByteArray>{"a", "b"}));
    }

    void copyAndMoveOntoFat_data()
    {
        QTest::addColumn<QString>("kind");
        // FAT through fusefat: refuses every chmod and hard links (its
        // folder renames lose contents, so only files go there).
        QTest::newRow("fat") << QStringLiteral("fat");
        // exFAT through exfat-fuse on a loop device: refuses set-id and
        // sticky modes and hard links, as the kernel's driver does.
        QTest::newRow("exfat") << QStringLiteral("exfat");
    }

    void copyAndMoveOntoFat()
    {
        QFETCH(QString, kind);
        const bool fat = kind == QLatin1String("fat");
        // The sbin folders are often not in the PATH of an ordinary user, so they are searched
        // second.
        auto tool = [](const QString &name) {
            const QString found = QStandardPaths::findExecutable(name);
            return found.isEmpty()
                ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                : found;
        };
        const QString mkfs = tool(fat ? QStringLiteral("mkfs.vfat") : QStringLiteral("mkfs.exfat"));
        const QString driver = tool(fat ? QStringLiteral("fusefat") : QStringLiteral("mount.exfat-fuse"));
        if (mkfs.isEmpty() || driver.isEmpty() || !QFileInfo::exists(QStringLiteral("/dev/fuse")))
            QSKIP("needs dosfstools, fusefat, exfatprogs and exfat-fuse (scripts/deps.sh) and /dev/fuse");
        const QString image = tmp(QStringLiteral("stick.img"));
        const QString mount = tmp(QStringLiteral("stick"));
        QDir().mkpath(mount);
        {
            // The inner scope closes the file before mkfs opens it. 8 << 20 is 8388608 bytes, or 8
            // MiB.
            QFile f(image);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(8 << 20));
        }
        // Quietly: the tools talk on standard output.
        auto run = [](const QString &program, const QStringList &args) {
            QProcess p;
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(program, args);
            // Gives the exit code, or -1 if the program did not start, did not end in time or
            // crashed, so comparing with 0 covers every kind of failure.
            return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        QCOMPARE(run(mkfs, {image}), 0);
        QString device = image;
        if (!fat) {
            // Started without run() because its output is needed: losetup prints the path of the
            // loop device it picked, followed by a newline that trimmed() removes.
            QProcess losetup;
            losetup.start(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), image});
            if (!losetup.waitForFinished() || losetup.exitCode() != 0)
                QSKIP("no loop device for the exFAT image");
            device = QString::fromLocal8Bit(losetup.readAllStandardOutput()).trimmed();
        }
        QCOMPARE(run(driver,
                     fat ? QStringList{QStringLiteral("-o"), QStringLiteral("rw+"), image, mount}
                         : QStringList{device, mount}),
                 0);
        // Runs on every way out from here, including the early return of a failed QCOMPARE. The
        // file system is unmounted before the loop device is detached, as a device in use cannot
        // be released, and both happen before the temporary folder is deleted.
        const auto unmount = qScopeGuard([&] {
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), mount});
            if (!fat)
                run(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        });

        // Modes these file systems cannot keep.
        QVERIFY(writeFile(shm(QStringLiteral("notes.txt")), "notes"));
        // Set-group-id with 0640, and sticky with 0644 for the next file. A copy that took a
        // refused chmod for a fatal error would fail on both.
        QVERIFY(::chmod(QFile::encodeName(shm(QStringLiteral("notes.txt"))).constData(), 02640) == 0);
        QVERIFY(writeFile(shm(QStringLiteral("loose.txt")), "loose"));
        QVERIFY(::chmod(QFile::encodeName(shm(QStringLiteral("loose.txt"))).constData(), 01644) == 0);
        // A taken name on a file system without hard links: keeping "theirs" cannot depend on
        // link() refusing an existing name.
        QVERIFY(writeFile(mount + QStringLiteral("/notes.txt"), "theirs"));
        m_service->settings()->setCopyFolder(mount);
        m_service->settings()->setMoveFolder(mount);
        QCOMPARE(perform(*m_service, DropActionID::Copy, {shm(QStringLiteral("notes.txt"))}),
                 QStringLiteral("Copied 1 file(s)"));
        QCOMPARE(perform(*m_service, DropActionID::Move, {shm(QStringLiteral("loose.txt"))}),
                 QStringLiteral("Moved 1 file(s)"));
        QCOMPARE(readFile(mount + QStringLiteral("/notes.txt")), QByteArray("theirs"));
        QCOMPARE(readFile(mount + QStringLiteral("/notes 1.txt")), QByteArray("notes"));
        QCOMPARE(readFile(mount + QStringLiteral("/loose.txt")), QByteArray("loose"));
        QVERIFY(QFileInfo::exists(shm(QStringLiteral("notes.txt"))));
        QVERIFY(!QFileInfo::exists(shm(QStringLiteral("loose.txt"))));
        QStringList expected{QStringLiteral("loose.txt"), QStringLiteral("notes 1.txt"), QStringLiteral("notes.txt")};
        if (!fat) {
            QVERIFY(writeFile(shm(QStringLiteral("Album/one.txt")), "1"));
            QVERIFY(writeFile(shm(QStringLiteral("Album/deep/two.txt")), "2"));
            QVERIFY(::chmod(QFile::encodeName(shm(QStringLiteral("Album/deep"))).constData(), 02775) == 0);
            QVERIFY(::chmod(QFile::encodeName(shm(QStringLiteral("Album/one.txt"))).constData(), 04755) == 0);
            QCOMPARE(perform(*m_service, DropActionID::Move, {shm(QStringLiteral("Album"))}),
                     QStringLiteral("Moved 1 file(s)"));
            QCOMPARE(readFile(mount + QStringLiteral("/Album/deep/two.txt")), QByteArray("2"));
            QCOMPARE(readFile(mount + QStringLiteral("/Album/one.txt")), QByteArray("1"));
            QVERIFY(!QFileInfo::exists(shm(QStringLiteral("Album"))));
            expected.prepend(QStringLiteral("Album"));
        }
        // Nothing hidden left behind.
        QCOMPARE(entries(mount), expected);
    }

    void quittingDuringACrossMoveKeepsTheSource()
    {
        // Sparse: gigabytes to copy, nothing used on either side.
        const QString big = shm(QStringLiteral("big.bin"));
        {
            QFile f(big);
            // 8 GiB. The cast comes first because 8 << 30 does not fit in an int.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(8) << 30));
        }
        const QString target = tmp(QStringLiteral("Moved"));
        QDir().mkpath(target);
        m_service->settings()->setMoveFolder(target);
        m_service->perform(DropActionID::Move, urls({big}));
        // Waits until something appears in the target, which shows that the copy has begun.
        // Without it the service might be destroyed before there was anything to interrupt.
        QTRY_COMPARE(entries(target).size(), 1);
        QElapsedTimer timer;
        timer.start();
        // Stands for quitting. The destructor has to stop a copy of gigabytes within a second;
        // cleanup's later reset then finds a null pointer and does nothing.
        m_service.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        // Checked at once and without retries, so the partial copy must be gone by the time the
        // destructor returns.
        QCOMPARE(entries(target), QStringList{});
        QCOMPARE(QFileInfo(big).size(), qint64(8) << 30);
    }

    void crossMoveKeepsWhatAppearedDuringTheCopy()
    {
        const QString src = tmp(QStringLiteral("Downloads"));
        QDir().mkpath(src);
        {
            QFile f(src + QStringLiteral("/a.bin"));
            // 128 MiB, large enough that the copy is still running when the loop below notices it.
            QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(qint64(128) << 20));
        }
        // Into memory: syncing 128 MiB to a disk would be slow.
        const QString target = shm(QStringLiteral("Moved"));
        QDir().mkpath(target);
        m_service->settings()->setMoveFolder(target);
        QSignalSpy done(m_service.get(), &DropActionsService::actionFinished);
        m_service->perform(DropActionID::Move, urls({src}));
        // Once the copy has its listing, a download lands in the source.
        QDeadlineTimer deadline(10000);
        // Waits for an entry in the target that itself contains something: the working folder with
        // the first file in it, so the source has been listed. The loop handles no events, so the
        // copy must progress on another thread.
        while (!deadline.hasExpired()) {
            const QStringList work = entries(target);
            if (!work.isEmpty() && !entries(target + QLatin1Char('/') + work.first()).isEmpty())
                break;
            QThread::usleep(200);
        }
        // a.bin still being in the source shows that deletion has not begun. Otherwise new.txt
        // would arrive too late and the test would prove nothing.
        QVERIFY2(!deadline.hasExpired() && QFileInfo::exists(src + QStringLiteral("/a.bin")),
                 "the copy ended before the check");
        QVERIFY(writeFile(src + QStringLiteral("/new.txt"), "new"));
        QVERIFY(done.wait(20000));
        // The copy succeeded, yet the source folder could not be removed because it is no longer
        // empty, and the status has to say so.
        QCOMPARE(m_service->lastStatus(),
                 QStringLiteral("Move failed: Downloads: copied, but the original could not be removed"));
        // What was copied is deleted from the source; what was not copied stays. A plain recursive
        // delete would have lost new.txt.
        QCOMPARE(entries(src), QStringList{QStringLiteral("new.txt")});
        QCOMPARE(entries(target + QStringLiteral("/Downloads")), QStringList{QStringLiteral("a.bin")});
    }

    void leftoverTemporariesRemovedAtStart()
    {
        const QString copies = shm(QStringLiteral("Copies"));
        const QString desktop = tmp(QStringLiteral("Desktop"));
        m_service->settings()->setCopyFolder(copies);
        // The leftovers are laid out while no service exists. The store lives on, so the service
        // built later still knows the copy folder.
        m_service.reset();
        // Moves the modification time back by whole hours: 25 hours are 90000 seconds. setFileTime
        // needs an open file, so the folder below is aged with utimensat instead.
        auto age = [](const QString &path, int hours) {
            const QDateTime when = QDateTime::currentDateTime().addSecs(-hours * 3600);
            QFile f(path);
            return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
        };
        const QString oldFile = copies + QStringLiteral("/.a.txt.brimlet-abcd1234");
        const QString oldFolder = desktop + QStringLiteral("/.work.brimlet-0000zzzz");
        QVERIFY(writeFile(oldFile, "partial") && age(oldFile, 25));
        QVERIFY(writeFile(oldFolder + QStringLiteral("/archive.zip"), "partial"));
        // Done after archive.zip is written, because adding an entry renews the folder's
        // modification time. The first timespec leaves the access time alone; the second sets the
        // modification time to 1000 seconds after the start of 1970.
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(oldFolder).constData(),
                            std::array<timespec, 2>{timespec{0, UTIME_OMIT}, timespec{1000, 0}}.data(), 0)
                == 0);
        // Of a copy that may still run, or not ours.
        const QString fresh = copies + QStringLiteral("/.b.txt.brimlet-abcd1234");
        const QString notOurs = copies + QStringLiteral("/.c.txt.brimlet-ABCD1234");
        const QString plain = copies + QStringLiteral("/d.txt.brimlet-abcd1234");
        // 23 hours must be spared while 25 hours above must not, so the age limit lies between the
        // two.
        QVERIFY(writeFile(fresh, "x") && age(fresh, 23));
        // This file and the next are 48 hours old, so only their names protect them: one has
        // capitals in the suffix, the other no leading dot.
        QVERIFY(writeFile(notOurs, "x") && age(notOurs, 48));
        QVERIFY(writeFile(plain, "x") && age(plain, 48));

        m_service = std::make_unique<DropActionsService>(m_store.get(), desktop, DropActionBackends{});
        m_service->removeLeftovers();
        // One leftover lies in the copy folder and one on the Desktop, so both places must be
        // searched. The check is repeated because the removal may end after removeLeftovers has
        // returned.
        QTRY_VERIFY(!QFileInfo::exists(oldFile) && !QFileInfo::exists(oldFolder));
        QCOMPARE(entries(copies),
                 (QStringList{QStringLiteral(".b.txt.brimlet-abcd1234"), QStringLiteral(".c.txt.brimlet-ABCD1234"),
                              QStringLiteral("d.txt.brimlet-abcd1234")}));
    }
};

// Creates a QCoreApplication, so the tests have the event loop that the signal spies need but
// require no display.
QTEST_GUILESS_MAIN(TestFileActions)
#include "tst_fileactions.moc"
