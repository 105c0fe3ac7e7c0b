// The app launcher over fake XDG folders: desktop entries whose Exec
// records its arguments, a mimeapps.list naming the defaults.
#include "AppLauncherModel.h"
#include "ZoneView.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>

// Checks which applications AppLauncherModel picks and how its QML row shows and starts them, on a
// made-up desktop in a temporary folder. Desktop::setUp() points the XDG variables of the whole
// process at that folder, so it must run before a model or view is created, and each test sets
// them anew. The lookup is asynchronous, so tests wait for the model before they judge its list.
// Launched entries run a script that appends its arguments to a log, which the test reads back.
// The expected order is file manager, browser, mail, terminal.
Q_IMPORT_QML_PLUGIN(Brimlet_WidgetsPlugin)

namespace {

// The folder and its files go when the object does, so tests declare it ahead of the model or view
// that reads them.
struct Desktop {
    QTemporaryDir dir;

    QString path(const QString &relative) const { return dir.filePath(relative); }
    QString log() const { return path(QStringLiteral("launched.log")); }

    static bool write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A short write counts as a failure too, so a truncated entry cannot pass for a complete
        // one.
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // The body supplies its own line ends, because keys are simply appended to the header. With
    // user set, the entry goes to the XDG data home, which takes precedence over the system
    // folder.
    bool entry(const QString &id, const QByteArray &body, bool user = false) const
    {
        const QString folder = user ? QStringLiteral("home/applications/") : QStringLiteral("system/applications/");
        return write(path(folder + id), "[Desktop Entry]\nType=Application\n" + body);
    }
    // The first argument is a tag that tells in the log which entry ran. Quotes in args are read
    // by the rules of the Exec key, not by a shell.
    QByteArray exec(const QByteArray &args) const
    {
        return "Exec=" + path(QStringLiteral("record")).toUtf8() + ' ' + args + '\n';
    }

    // Points the XDG folders here and writes the four applications.
    bool setUp()
    {
        qputenv("XDG_DATA_HOME", path(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_DIRS", path(QStringLiteral("system")).toUtf8());
        qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", path(QStringLiteral("config-system")).toUtf8());
        // Otherwise the desktop running the tests could bring in its own desktop-specific defaults
        // list.
        qunsetenv("XDG_CURRENT_DESKTOP");
        QImage icon(48, 48, QImage::Format_ARGB32);
        icon.fill(QColor(40, 120, 220));
        // QImage::save() creates no folders, so this one has to exist first.
        QDir().mkpath(path(QStringLiteral("icons")));
        // The script logs its arguments joined by spaces in one pair of brackets, one line per
        // launch, so a second launch would show as a second line.
        const QString recorder = path(QStringLiteral("record"));
        // The chain stops at the first failure. The ids are chosen so that a plain alphabetical
        // pick goes wrong: a-viewer comes before browser and also claims https, and the hidden
        // terminal and the one whose TryExec is absent both come before term. Only mail claims
        // mailto and only files claims folders.
        return icon.save(path(QStringLiteral("icons/files.png")))
            && write(recorder, "#!/bin/sh\necho \"[$*]\" >> '" + log().toUtf8() + "'\n")
            && QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            && entry(QStringLiteral("files.desktop"),
                     "Name=Files\n" + exec("files %U")
                         + "MimeType=inode/directory;\nIcon=" + path(QStringLiteral("icons/files.png")).toUtf8() + '\n')
            && entry(QStringLiteral("a-viewer.desktop"),
                     "Name=Viewer\n" + exec("viewer %u") + "MimeType=x-scheme-handler/https;\n")
            && entry(QStringLiteral("browser.desktop"),
                     "Name=Browser\n" + exec("browser %u")
                         + "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nIcon=web-browser\n")
            && entry(QStringLiteral("mail.desktop"),
                     "Name=Mail\n" + exec("mail \"a;b\" '$HOME' %u") + "MimeType=x-scheme-handler/mailto;\n")
            && entry(QStringLiteral("a-hidden-term.desktop"),
                     "Name=Hidden\n" + exec("hidden") + "Categories=System;TerminalEmulator;\nHidden=true\n")
            && entry(QStringLiteral("b-missing-term.desktop"),
                     "Name=Missing\n" + exec("missing")
                         + "Categories=TerminalEmulator;\nTryExec=/nonexistent/brimlet-term\n")
            && entry(QStringLiteral("term.desktop"),
                     "Name=Term\n" + exec("term") + "Categories=System;TerminalEmulator;\n")
            && write(path(QStringLiteral("config/mimeapps.list")),
                     "[Default Applications]\nx-scheme-handler/https=browser.desktop\n");
    }
    QByteArray launched() const
    {
        QFile f(log());
        // Before the first launch there is no log, which reads as empty, so a QTRY macro can poll
        // this.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Keeps the model's order, so comparisons check the order as well as the choice.
QStringList ids(const AppLauncherModel &model)
{
    QStringList out;
    for (const DesktopApplication &app : model.applications())
        out << app.id;
    return out;
}

} // namespace

class TestAppLauncher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // failOnWarning() lasts for one test function, so it is set again before each. A QML warning,
    // such as a binding error, then fails a test whose other checks pass.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brimlet/Widgets/|QML|qml"))); }

    void iconSize_data();
    void iconSize();
    void resolvesTheFourDefaults();
    void missingTerminalLeavesNoGap();
    void userEntryOverridesSystem();
    void rowShowsIconsAndLaunches();
    void rowKeepsClearOfTheDividers();
    void nothingResolvedSaysSo();
};

// The expected sizes fit 10-point gaps and a cap of 32. Four icons in 153.6 leave (153.6 - 3 * 10)
// / 4 = 30.9 each; three would get (153.6 - 2 * 10) / 3 = 44.5 and are held at 32. With no icons
// or no width the size is the full 32, not zero or negative.
void TestAppLauncher::iconSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("size");
    QTest::newRow("room for four") << 200.0 << 4 << 32.0;
    QTest::newRow("default zone") << 153.6 << 4 << 30.9;
    QTest::newRow("three fit") << 153.6 << 3 << 32.0;
    QTest::newRow("none") << 153.6 << 0 << 32.0;
    QTest::newRow("no width") << 0.0 << 2 << 32.0;
}

void TestAppLauncher::iconSize()
{
    QFETCH(double, width);
    QFETCH(int, count);
    QFETCH(double, size);
    // Rounding to one decimal first makes the exact comparison hold: 30.9 becomes 309 / 10.0, the
    // same double as the literal.
    QCOMPARE(qRound(AppLauncherModel::iconSizeFor(width, count) * 10) / 10.0, size);
}

void TestAppLauncher::resolvesTheFourDefaults()
{
    Desktop d;
    QVERIFY(d.setUp());
    AppLauncherModel model;
    // The spy must exist before the event loop runs in wait(), or the only announcement could be
    // missed.
    QSignalSpy ready(&model, &AppLauncherModel::appsChanged);
    // Looked up off the UI thread: nothing until the answer comes.
    QVERIFY(!model.ready());
    QVERIFY(ready.wait(5000));
    // The mimeapps default beats an earlier entry that claims the type;
    // hidden and uninstalled terminals are passed over.
    QCOMPARE(ids(model),
             (QStringList{QStringLiteral("files.desktop"), QStringLiteral("browser.desktop"),
                          QStringLiteral("mail.desktop"), QStringLiteral("term.desktop")}));
}

void TestAppLauncher::missingTerminalLeavesNoGap()
{
    Desktop d;
    QVERIFY(d.setUp());
    // The entries go before the model is built, so its first lookup already lacks them. The hidden
    // terminal and the uninstalled one are still there and must not fill the place.
    QVERIFY(QFile::remove(d.path(QStringLiteral("system/applications/term.desktop"))));
    QVERIFY(QFile::remove(d.path(QStringLiteral("system/applications/mail.desktop"))));
    AppLauncherModel model;
    QTRY_VERIFY(model.ready());
    QCOMPARE(ids(model), (QStringList{QStringLiteral("files.desktop"), QStringLiteral("browser.desktop")}));
}

void TestAppLauncher::userEntryOverridesSystem()
{
    Desktop d;
    QVERIFY(d.setUp());
    // The same id now exists in both folders, and only the user's copy carries the new name.
    QVERIFY(d.entry(QStringLiteral("term.desktop"),
                    "Name=My Term\n" + d.exec("myterm") + "Categories=TerminalEmulator;\n", true));
    AppLauncherModel model;
    QTRY_VERIFY(model.ready());
    // The terminal is the last of the four, so last() picks it out.
    QCOMPARE(model.applications().last().name, QStringLiteral("My Term"));
}

void TestAppLauncher::rowShowsIconsAndLaunches()
{
    Desktop d;
    QVERIFY(d.setUp());
    ZoneView v(QStringLiteral("AppLauncherWidgetView.qml"), {{QStringLiteral("kind"), QStringLiteral("appLauncher")}},
               QSize(200, 90));
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    // The buttons appear only once the model's lookup has answered.
    QTRY_COMPARE(v.visibleItems("appButton").size(), 4);
    const QList<QQuickItem *> buttons = v.visibleItems("appButton");
    // At 200 points the icons reach their full size of 32, so with gaps of 10 each button starts
    // 42 after the one before.
    QTRY_COMPARE(buttons.first()->width(), 32.0);
    for (int i = 1; i < 4; ++i)
        QTRY_COMPARE(buttons.at(i)->x() - buttons.at(i - 1)->x(), 42.0); // the row lays out on its next polish
    // Every button has a picture: the entry's file, or a stand-in.
    const QList<QQuickItem *> icons = v.visibleItems("appIcon");
    // The first icon is the file manager's, whose entry names a PNG that setUp() wrote.
    QVERIFY(icons.first()->property("hasIcon").toBool());
    v.snapshot(QStringLiteral("app-launcher"));

    // Hovering grows the icon to 112 %, leaving shrinks it back.
    v.hover(buttons.at(1));
    // Polled with a tolerance, since the scale need not reach its target at once. Icons and
    // buttons share their order, so index 1 is the same application in both lists.
    QTRY_VERIFY(qAbs(icons.at(1)->scale() - 1.12) < 0.01);
    // A point in the window's corner, away from the buttons, ends the hover.
    QTest::mouseMove(&v.view, QPoint(2, 2));
    QTRY_VERIFY(qAbs(icons.at(1)->scale() - 1.0) < 0.01);

    // A click starts the mail client, without a shell and without files.
    v.click(buttons.at(2));
    // The entry reads mail "a;b" '$HOME' %u. The double quotes are Exec quoting and vanish; the
    // single quotes are not, so they stay, and $HOME is not expanded. %u drops out because there
    // is no URL. The log is polled because the script runs in a process of its own.
    QTRY_COMPARE(d.launched(), QByteArray("[mail a;b '$HOME']\n"));
    // Launching leaves the view in place.
    QCOMPARE(v.view.rootObject()->isVisible(), true);
}

// At the default zone's width the four icons stand 10 points in from each
// side, clear of the dividers.
void TestAppLauncher::rowKeepsClearOfTheDividers()
{
    Desktop d;
    QVERIFY(d.setUp());
    ZoneView v(QStringLiteral("AppLauncherWidgetView.qml"), {{QStringLiteral("kind"), QStringLiteral("appLauncher")}},
               QSize(154, 90));
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    QTRY_COMPARE(v.visibleItems("appButton").size(), 4);
    QQuickItem *root = v.view.rootObject();
    // Waits for the icons to shrink below the full 32, so that the positions are read from the
    // final layout.
    QTRY_VERIFY(v.visibleItems("appButton").first()->width() < 32);
    const QList<QQuickItem *> buttons = v.visibleItems("appButton");
    // The 0.1 below the 10-point margin allows for rounding in the layout. Both edges are mapped
    // to the root, because a button's x is relative to its own parent.
    QTRY_VERIFY(buttons.first()->mapToItem(root, QPointF(0, 0)).x() >= 9.9);
    QVERIFY(buttons.last()->mapToItem(root, QPointF(buttons.last()->width(), 0)).x() <= root->width() - 9.9);
    QVERIFY(v.visibleItems("emptyText").isEmpty());
}

void TestAppLauncher::nothingResolvedSaysSo()
{
    QTemporaryDir empty;
    // None of these folders is created, so the lookup finds neither entries nor defaults. All four
    // variables are set, as an earlier test leaves its own values behind.
    qputenv("XDG_DATA_HOME", empty.filePath(QStringLiteral("home")).toUtf8());
    qputenv("XDG_DATA_DIRS", empty.filePath(QStringLiteral("system")).toUtf8());
    qputenv("XDG_CONFIG_HOME", empty.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", empty.filePath(QStringLiteral("config-system")).toUtf8());
    ZoneView v(QStringLiteral("AppLauncherWidgetView.qml"), {{QStringLiteral("kind"), QStringLiteral("appLauncher")}},
               QSize(154, 90));
    QVERIFY2(v.ok(), qPrintable(v.errors()));
    // Before the answer comes the list is empty as well, so the message counts only once the model
    // is ready.
    QTRY_VERIFY(v.model()->property("ready").toBool());
    QCOMPARE(v.text("emptyText"), QStringLiteral("No apps found"));
    QVERIFY(v.visibleItems("appButton").isEmpty());
    v.snapshot(QStringLiteral("app-launcher-empty"));
}

// ZoneView opens windows, so this test needs a GUI application object.
QTEST_MAIN(TestAppLauncher)
#include "tst_applauncher.moc"
