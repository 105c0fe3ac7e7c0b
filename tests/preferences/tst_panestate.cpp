/*
 * Drives the state objects behind the Preferences panes without showing a window. PrefsFixture
 * supplies a manager over an in-memory store, and a test hands that manager or its context to a
 * pane, calls what a control would call, and checks the manager, the store and the signals. What
 * the panes ask of the system, such as the login item, the folder dialog or the settings tool, is
 * replaced through the context's platform. Some effects come on a later turn of the event loop,
 * and permission answers always do, so those tests process events or wait before they compare.
 */
#include "BluetoothService.h"
#include "CalendarService.h"
#include "Clock.h"
#include "CommaLocale.h"
#include "DropActionsPaneState.h"
#include "DropActionsService.h"
#include "GeneralPaneState.h"
#include "PermissionsPaneState.h"
#include "PrefsFormat.h"
#include "PrefsSection.h"
#include "PrefsTestSupport.h"
#include "PrivateBus.h"
#include "ProfilesPaneState.h"
#include "SettingsLauncher.h"
#include "Symbols.h"
#include "TodoService.h"
#include "VdirEventStore.h"
#include "WidgetsPaneState.h"
#include "XdgAutostart.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cmath>
#include <csignal>
#include <limits>
#include <optional>

using OptList = std::optional<QStringList>;
using Page = SettingsLauncher::Page;
using PermStatus = PermissionsPaneState::PermStatus;
// Needed for test columns that hold a command or the lack of one.
Q_DECLARE_METATYPE(OptList)
Q_DECLARE_METATYPE(SettingsLauncher::Page)

namespace {
using W = NotchWidgetType;

// Makes a list usable inside QCOMPARE: the commas sit within the call's parentheses, where the
// macro does not take them for its own.
QList<DropActionID> ids(std::initializer_list<DropActionID> list)
{
    return QList<DropActionID>(list);
}

// Services over a calendar folder: a usable one, or one that cannot be made.
PrefsFixture::ServicesFactory calendarServices(const QString &root)
{
    // The folder is captured by value, because the fixture calls this later, from its constructor.
    return [root](SettingsStore &store, QObject *owner) {
        NotchServices s;
        // Calendar and tasks share one event store, as both live in the same folder.
        auto *events = new VdirEventStore(root, owner);
        s.calendarService = new CalendarService(events, Clock::system(), owner);
        s.todoService = new TodoService(store, events, Clock::system(), owner);
        s.bluetoothService = new BluetoothService(owner);
        return s;
    };
}
PrefsFixture::ServicesFactory dropServices(const QString &desktop)
{
    // The service writes to the fixture's own store, so a test can read back what was saved. The
    // default backends are enough, as no action is run here.
    return [desktop](SettingsStore &store, QObject *owner) {
        NotchServices s;
        s.dropService = new DropActionsService(&store, desktop, DropActionBackends{}, owner);
        return s;
    };
}

// Waits until no row of the pane shows "Checking…".
bool allAnswered(const PermissionsPaneState &pane)
{
    // Runs the event loop while it waits, since the answers come in through it. The result is
    // false if a row is still being checked after 5 seconds.
    return QTest::qWaitFor(
        [&] {
            for (int row = 0; row < PermissionsPaneState::RowCount; ++row) {
                if (pane.status(PermissionsPaneState::Row(row)) == PermissionsPaneState::PermStatus::Checking)
                    return false;
            }
            return true;
        },
        5000);
}

// A missing entry or one that is not JSON gives an empty object, so a test sees it as missing
// keys.
QJsonObject storedConfig(const SettingsStore &store)
{
    return QJsonDocument::fromJson(store.data(QStringLiteral("drop_actions_config_v1")).value_or(QByteArray()))
        .object();
}
} // namespace

class TestPaneState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sections()
    {
        QStringList titles;
        for (PrefsSection s : PrefsSections::allCases()) {
            titles << PrefsSections::rawValue(s);
            // Titles double as stored names, so each must lead back to its section.
            QCOMPARE(PrefsSections::fromRawValue(PrefsSections::rawValue(s)), std::optional<PrefsSection>(s));
            QVERIFY2(Symbols::has(PrefsSections::icon(s)), qPrintable(PrefsSections::icon(s)));
        }
        // Compares the order as well as the names.
        QCOMPARE(titles,
                 (QStringList{QStringLiteral("General"), QStringLiteral("Widgets"), QStringLiteral("Profiles"),
                              QStringLiteral("Drop Actions"), QStringLiteral("Permissions"), QStringLiteral("About")}));
        // Names match letter by letter: another case, a missing space or an extra one finds no
        // section.
        for (const char *other : {"general", "Drop actions", "DropActions", " General", ""})
            QVERIFY2(!PrefsSections::fromRawValue(QString::fromLatin1(other)), other);
    }

    void formats_data()
    {
        // Building the locale runs an external program, so it is done once, before the first row,
        // and kept for all rows.
        if (!m_commaLocale)
            m_commaLocale = std::make_unique<CommaLocale>();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("points whole") << "points" << 200.0 << "200 pt";
        QTest::newRow("points fraction up") << "points" << 200.6 << "201 pt";
        // An exact half goes to the even neighbour: 120.5 becomes 120, where rounding halves up
        // would give 121.
        QTest::newRow("points tie to even") << "points" << 120.5 << "120 pt";
        QTest::newRow("points zero") << "points" << 0.0 << "0 pt";
        QTest::newRow("weight low end") << "weight" << 0.3 << QStringLiteral("0.3\u00d7");
        QTest::newRow("weight high end") << "weight" << 3.0 << QStringLiteral("3.0\u00d7");
        QTest::newRow("weight one") << "weight" << 1.0 << QStringLiteral("1.0\u00d7");
        // 1.85 is stored as slightly more than 1.85, so it rounds up to 1.9.
        QTest::newRow("weight grid") << "weight" << 1.85 << QStringLiteral("1.9\u00d7");
        // 1.25 is exact in binary and therefore a true tie, which goes to the even digit: 1.2.
        QTest::newRow("weight binary tie") << "weight" << 1.25 << QStringLiteral("1.2\u00d7");
        // No thousands separator, whatever the size.
        QTest::newRow("points without grouping") << "points" << 1234.0 << "1234 pt";
    }
    void formats()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        // A function rather than a value, so that the text is made anew after the locale has
        // changed.
        const auto format = [&] {
            return kind == QLatin1String("points") ? PrefsFormat::points(value) : PrefsFormat::weight(value);
        };
        QCOMPARE(format(), text);
        // The same under a locale whose printf writes a decimal comma.
        const CommaLocale::Use comma(*m_commaLocale);
        // Makes sure the comma is really in force. If the locale could not be built, the
        // comparison below would pass without having tested anything.
        QVERIFY(comma.isActive());
        QCOMPARE(format(), text);
    }

    // Weights lie on a grid of 0.05 between 0.3 and 3.0. 0.97 is 19.4 steps and goes to 19, which
    // is 0.95. Values outside are moved to the nearer end, and NaN becomes 1.0.
    void snapWeight_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("float noise") << 1.2499999 << 1.25;
        QTest::newRow("between steps") << 0.97 << 0.95;
        QTest::newRow("below range") << 0.1 << 0.3;
        QTest::newRow("above range") << 5.0 << 3.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    }
    void snapWeight()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(PrefsFormat::snapWeight(in), out);
    }

    // The last part of the path, with a trailing slash ignored. The root has no last part and
    // stays as it is, so a folder row does not end up blank for it.
    void folderName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/home/ada/Desktop"
                               << "Desktop";
        QTest::newRow("trailing slash") << "/home/ada/Desktop/"
                                        << "Desktop";
        QTest::newRow("shelf") << "/home/ada/Desktop/Brimlet Shelf"
                               << "Brimlet Shelf";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("none") << ""
                              << "";
    }
    void folderName()
    {
        QFETCH(QString, path);
        QTEST(PrefsFormat::folderName(path), "name");
    }

    void settingsCommand_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<OptList>("command");
        // With both tools installed, the desktop's name alone has to decide which one is used.
        const QStringList both{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
        QTest::newRow("gnome bluetooth") << Page::Bluetooth << "GNOME" << both
                                         << OptList({QStringLiteral("/usr/bin/gnome-control-center"),
                                                     QStringLiteral("bluetooth")});
        // The desktop variable can hold several names separated by colons; one that matches is
        // enough.
        QTest::newRow("ubuntu session") << Page::Notifications << "ubuntu:GNOME" << both
                                        << OptList({QStringLiteral("/usr/bin/gnome-control-center"),
                                                    QStringLiteral("notifications")});
        QTest::newRow("kde notifications")
            << Page::Notifications << "KDE" << both
            << OptList({QStringLiteral("/usr/bin/systemsettings"), QStringLiteral("kcm_notifications")});
        // A known desktop whose tool is not installed gives no command, so no button can lead
        // nowhere.
        QTest::newRow("gnome without its tool") << Page::Bluetooth << "GNOME" << QStringList{} << OptList();
        QTest::newRow("unknown desktop") << Page::Bluetooth << "XFCE" << both << OptList();
        QTest::newRow("no desktop") << Page::Notifications << "" << both << OptList();
        // Calendars and task lists are folders on disk, for which neither desktop has a settings
        // page, so they give no command even where the tool is present.
        QTest::newRow("calendar folders") << Page::Calendar << "GNOME" << both << OptList();
        QTest::newRow("task lists") << Page::Reminders << "KDE" << both << OptList();
    }
    void settingsCommand()
    {
        QFETCH(Page, page);
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        // Stands for the search of the program path, so the result does not depend on what the
        // test machine has installed.
        const auto find = [&](const QString &program) {
            return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
        };
        QTEST(SettingsLauncher::command(page, desktop, find), "command");
    }

    void settingsToolName_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("name");
        const QStringList both{QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")};
        QTest::newRow("gnome") << "ubuntu:GNOME" << both << "Settings";
        QTest::newRow("kde") << "KDE" << both << "System Settings";
        // The other desktop's tool does not fill in: KDE with only GNOME's tool installed gives no
        // name.
        QTest::newRow("kde without its tool") << "KDE" << QStringList{QStringLiteral("gnome-control-center")} << "";
        QTest::newRow("unknown desktop") << "XFCE" << both << "";
    }
    void settingsToolName()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        const auto find = [&](const QString &program) {
            return installed.contains(program) ? QStringLiteral("/usr/bin/") + program : QString();
        };
        QTEST(SettingsLauncher::toolName(desktop, find), "name");
    }

    void launchAtLogin_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("registerOk");
        QTest::addColumn<bool>("unregisterOk");
        QTest::addColumn<bool>("toggleTo");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("shown");
        const QString reg = QStringLiteral("register");
        const QString unreg = QStringLiteral("unregister");
        QTest::newRow("switch on") << false << true << true << true << QStringList{reg} << true;
        QTest::newRow("switch off") << true << true << true << false << QStringList{unreg} << false;
        // The failed registration turns the switch back off, which removes it once more.
        QTest::newRow("registration fails") << false << false << true << true << QStringList{reg, unreg} << false;
        // Turning the switch back fails too, yet the calls end after two. The correction must not
        // set off another one.
        QTest::newRow("both fail") << false << false << false << true << QStringList{reg, unreg} << false;
        // The mirror case: the entry could not be removed, so the switch goes back on, and that
        // registers once more.
        QTest::newRow("removal fails") << true << true << false << false << QStringList{unreg, reg} << true;
        // Setting the value already shown makes no call at all.
        QTest::newRow("same value does nothing") << true << true << true << true << QStringList{} << true;
    }
    void launchAtLogin()
    {
        QFETCH(bool, registered);
        QFETCH(bool, registerOk);
        QFETCH(bool, unregisterOk);
        QFETCH(bool, toggleTo);
        PrefsFixture f;
        // Set before the pane gets its context, because that is when the pane reads the login
        // item's state.
        f.loginItem->registered = registered;
        f.loginItem->registerOk = registerOk;
        f.loginItem->unregisterOk = unregisterOk;
        GeneralPaneState pane;
        pane.setContext(f.context.get());
        QCOMPARE(pane.launchAtLogin(), registered);
        pane.setLaunchAtLogin(toggleTo);
        QTEST(f.loginItem->calls, "calls");
        QTEST(pane.launchAtLogin(), "shown");
        // Whatever failed on the way, the switch has to agree with the login item in the end.
        QCOMPARE(pane.launchAtLogin(), f.loginItem->registered);
    }

    void launchAtLoginWithAutostartFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        {
            PreferencesContext::Platform platform;
            // The fixture puts in its fake only when no login item is given, so this one writes
            // autostart files below the temporary folder. The fixture's `loginItem` pointer stays
            // null here.
            platform.loginItem = std::make_unique<XdgAutostart>(dir.filePath(QStringLiteral("autostart")),
                                                                QStringLiteral("/usr/bin/brimlet"));
            PrefsFixture f({}, std::move(platform));
            GeneralPaneState pane;
            pane.setContext(f.context.get());
            QVERIFY(!pane.launchAtLogin());
            pane.setLaunchAtLogin(true);
            QVERIFY(pane.launchAtLogin());
            // The folder did not exist before; switching on has to make it along with the file.
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("autostart/brimlet.desktop"))));

            // Made outside while the pane stays: the switch does not follow,
            // a new pane does.
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("autostart/brimlet.desktop"))));
            QVERIFY(pane.launchAtLogin());
            GeneralPaneState again;
            again.setContext(f.context.get());
            QVERIFY(!again.launchAtLogin());
        }
        {
            // A file where the folder should be: registration cannot succeed.
            QFile blocker(dir.filePath(QStringLiteral("blocked")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            PreferencesContext::Platform platform;
            platform.loginItem = std::make_unique<XdgAutostart>(dir.filePath(QStringLiteral("blocked")),
                                                                QStringLiteral("/usr/bin/brimlet"));
            PrefsFixture f({}, std::move(platform));
            GeneralPaneState pane;
            pane.setContext(f.context.get());
            pane.setLaunchAtLogin(true);
            // The switch shows the state reached, not the one asked for.
            QVERIFY(!pane.launchAtLogin());
        }
    }

    // The preview is a scaled-down notch: 165 for a width of 300 is a factor of 0.55, and the same
    // factor puts the 110 shown at first at a width of 200.
    void previewFollowsTheDimensions()
    {
        PrefsFixture f;
        GeneralPaneState pane;
        pane.setContext(f.context.get());
        QCOMPARE(pane.previewWidth(), 110.0);
        // Products with 0.55 need not be exact in binary, hence the tolerant comparison.
        QVERIFY(qFuzzyCompare(pane.previewHeight(), 19.8));
        QVERIFY(qFuzzyCompare(pane.previewRadius(), 5.5));
        QSignalSpy changed(&pane, &GeneralPaneState::previewChanged);
        f.manager->setNotchWidth(300);
        // One signal for one changed dimension, so the preview is not redrawn more than needed.
        QCOMPARE(changed.count(), 1);
        QVERIFY(qFuzzyCompare(pane.previewWidth(), 165.0));
    }

    void dropText_data()
    {
        // The text comes from a drag and may be anything. It has to match the stored name of a
        // kind exactly; nothing is trimmed or changed in case.
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<NotchWidgetType>("result");
        // The right zone holds clock by default.
        QTest::newRow("a kind") << QVariant(QStringLiteral("weather")) << W::Weather;
        QTest::newRow("none empties") << QVariant(QStringLiteral("none")) << W::None;
        QTest::newRow("capital letter") << QVariant(QStringLiteral("Weather")) << W::None;
        QTest::newRow("trailing newline") << QVariant(QStringLiteral("weather\n")) << W::None;
        QTest::newRow("leading space") << QVariant(QStringLiteral(" weather")) << W::None;
        QTest::newRow("empty text") << QVariant(QString()) << W::None;
        QTest::newRow("no text") << QVariant() << W::None;
        QTest::newRow("not text") << QVariant(3) << W::None;
    }
    void dropText()
    {
        QFETCH(QVariant, text);
        QFETCH(NotchWidgetType, result);
        PrefsFixture f;
        // The zone is emptied first, so a rejected text shows as a zone that is still empty. The
        // spy is connected after this and does not count it.
        f.manager->setCenterWidget(W::None);
        WidgetsPaneState pane;
        pane.setManager(f.manager.get());
        QSignalSpy changed(f.manager.get(), &NotchManager::centerWidgetChanged);
        pane.dropText(NotchManager::Center, text);
        // Answered first; the zone changes on the next turn.
        QCOMPARE(changed.count(), 0);
        // Delivers the change that dropText() put off, so that the drop could be answered first.
        QCoreApplication::processEvents();
        QCOMPARE(f.manager->centerWidget(), result);
        // The type is checked before the text, because QVariant would turn the number 3 into the
        // string "3" without complaint.
        const bool kind = text.typeId() == QMetaType::QString && NotchWidgetTypes::fromRawValue(text.toString());
        // Rejected input must not even set the same value again, as that would signal a change.
        QCOMPARE(changed.count(), kind ? 1 : 0);
        if (kind)
            QCOMPARE(f.store.string(QStringLiteral("centerWidget")),
                     std::optional<QString>(NotchWidgetTypes::rawValue(result)));
    }

    void zoneEdits()
    {
        PrefsFixture f;
        WidgetsPaneState pane;
        pane.setManager(f.manager.get());
        // The palette offers each kind that can be dragged. An empty zone is made with
        // clearZone(), so "none" is not among them.
        QCOMPARE(pane.paletteKinds().size(), 15);
        QCOMPARE(pane.paletteKinds().first(), QStringLiteral("media"));
        QCOMPARE(pane.paletteKinds().last(), QStringLiteral("dropActions"));
        QVERIFY(!pane.paletteKinds().contains(QStringLiteral("none")));

        // Dragging the left zone's kind onto the right copies it.
        f.manager->setLeftWidget(W::Clock);
        f.manager->setRightWidget(W::Weather);
        pane.dropText(NotchManager::Right, pane.zoneKind(NotchManager::Left));
        QCoreApplication::processEvents();
        QCOMPARE(f.manager->leftWidget(), W::Clock);
        QCOMPARE(f.manager->rightWidget(), W::Clock);

        // Unlike a drop, clearing acts at once, so no events are processed before the check. The
        // empty zone is stored as "none", not as a missing entry, which sets it apart from a zone
        // that was never set.
        pane.clearZone(NotchManager::Left);
        QCOMPARE(f.manager->leftWidget(), W::None);
        QCOMPARE(f.store.string(QStringLiteral("leftWidget")), std::optional<QString>(QStringLiteral("none")));

        // The slider's value is snapped before it is set, so the manager and the store both get
        // 1.25 and not the noise.
        pane.setZoneWidth(NotchManager::Left, 1.2499999);
        QCOMPARE(f.manager->leftZoneWidth(), 1.25);
        QCOMPARE(f.store.number(QStringLiteral("leftZoneWidth")), std::optional<double>(1.25));
    }

    void resetWritesAllFiveWidths()
    {
        PrefsFixture f;
        WidgetsPaneState pane;
        pane.setManager(f.manager.get());
        // Lets work queued during set-up finish, so that a rebuild from there is not counted
        // below.
        QCoreApplication::processEvents();
        QSignalSpy rebuilt(f.manager.get(), &NotchManager::notchApplied);
        QList<QSignalSpy *> spies;
        // No width is stored at first, so an entry found afterwards can only come from the reset.
        for (const QString &property : pane.widthProperties())
            QVERIFY(!f.store.contains(property));
        QSignalSpy farLeft(f.manager.get(), &NotchManager::farLeftZoneWidthChanged);
        QSignalSpy farRight(f.manager.get(), &NotchManager::farRightZoneWidthChanged);
        // All at 1.0 already: still written, and the windows rebuilt.
        pane.resetZoneWidths();
        for (const QString &property : pane.widthProperties())
            QCOMPARE(f.store.number(property), std::optional<double>(1.0));
        // The signal comes although the value was 1.0 before and after: the reset does not skip
        // equal values.
        QCOMPARE(farLeft.count(), 1);
        QCOMPARE(farRight.count(), 1);
        // The rebuild is put off to the event loop. At least one is asked for, as the number is
        // not fixed here.
        QTRY_VERIFY(rebuilt.count() >= 1);
    }

    void profileRows()
    {
        PrefsFixture f;
        ProfilesPaneState pane;
        pane.setManager(f.manager.get());
        const int builtIns = int(f.manager->profiles().size());
        // The four built-in profiles take the places 0 to 3, so the first one a user adds is
        // number 4. The other profile tests count on this too.
        QCOMPARE(builtIns, 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(ProfilesPaneState::isProtected(i));
        QVERIFY(!ProfilesPaneState::isProtected(4));

        // Save stays off until a character is typed; a space is a name.
        pane.setShowNew(true);
        QVERIFY(!pane.canSave());
        // Calling save() without a name changes nothing, so the rule does not rest on the disabled
        // button alone.
        pane.save();
        QCOMPARE(f.manager->profiles().size(), 4);
        pane.setNewName(QStringLiteral(" "));
        QVERIFY(pane.canSave());
        pane.save();
        QCOMPARE(f.manager->profiles().size(), 5);
        // The name is stored as typed, without trimming; a single space is a valid one.
        QCOMPARE(f.manager->profiles().last().name, QStringLiteral(" "));
        // A saved profile becomes the active one, at the end of the list. The form closes and is
        // emptied for the next time.
        QCOMPARE(f.manager->activeProfileIndex(), 4);
        QCOMPARE(pane.newName(), QString());
        QVERIFY(!pane.showNew());

        pane.setShowNew(true);
        pane.setNewName(QStringLiteral("Half"));
        // Closes the form and drops the typed name without adding a profile.
        pane.cancel();
        QVERIFY(!pane.showNew());
        QCOMPARE(pane.newName(), QString());
        QCOMPARE(f.manager->profiles().size(), 5);

        pane.apply(1);
        QCOMPARE(f.manager->activeProfileIndex(), 1);
    }

    void renaming()
    {
        PrefsFixture f;
        // After the four built-in profiles, "Work" gets index 4 and "Home" index 5.
        f.manager->saveCurrentAsProfile(QStringLiteral("Work"));
        f.manager->saveCurrentAsProfile(QStringLiteral("Home"));
        ProfilesPaneState pane;
        pane.setManager(f.manager.get());

        pane.startEditing(4);
        QCOMPARE(pane.editingIndex(), 4);
        // Editing starts from the present name, so a commit without typing leaves it as it is.
        QCOMPARE(pane.editingName(), QStringLiteral("Work"));
        pane.setEditingName(QStringLiteral("Typed"));
        // Moving to another row drops what was typed.
        pane.startEditing(5);
        QCOMPARE(pane.editingName(), QStringLiteral("Home"));
        pane.setEditingName(QStringLiteral(" Cottage "));
        pane.commitEditing();
        // -1 means that no row is being edited.
        QCOMPARE(pane.editingIndex(), -1);
        // Spaces around the name are kept, as they are when a profile is saved.
        QCOMPARE(f.manager->profiles().at(5).name, QStringLiteral(" Cottage "));
        QCOMPARE(f.manager->profiles().at(4).name, QStringLiteral("Work"));

        // An emptied field ends editing without a change.
        pane.startEditing(4);
        pane.setEditingName(QString());
        pane.commitEditing();
        QCOMPARE(pane.editingIndex(), -1);
        QCOMPARE(f.manager->profiles().at(4).name, QStringLiteral("Work"));

        // A deletion while a row is being renamed ends the rename, so the
        // typed name cannot land on the profile that moved into its place.
        pane.startEditing(5);
        pane.setEditingName(QStringLiteral("Renamed"));
        // Deleting 4 moves the profile being renamed from 5 to 4, so the index the edit started
        // with no longer fits.
        pane.remove(4);
        QCOMPARE(pane.editingIndex(), -1);
        // With no row being edited this has to do nothing, though a name had been typed.
        pane.commitEditing();
        QCOMPARE(f.manager->profileNames().last(), QStringLiteral(" Cottage "));
    }

    void actionToggles()
    {
        QTemporaryDir desktop;
        QVERIFY(desktop.isValid());
        PrefsFixture f(dropServices(desktop.path()));
        DropActionsService &service = *f.manager->dropService();
        DropActionsPaneState pane;
        pane.setContext(f.context.get());
        // The pane works on the manager's own service, not on a second one, so changes are seen on
        // both sides.
        QCOMPARE(pane.service(), &service);
        QCOMPARE(pane.actions().size(), 11);
        QCOMPARE(pane.actions().first(), QStringLiteral("shelf"));
        // The flags run parallel to actions(): each index names the same action in both lists.
        QCOMPARE(pane.enabledFlags().at(2), QVariant(true));

        // One spy on the settings and one on the pane, to show that the pane passes on each change
        // once.
        QSignalSpy changed(service.settings(), &DropActionsSettings::enabledActionsChanged);
        QSignalSpy flags(&pane, &DropActionsPaneState::enabledFlagsChanged);
        // Off and on again moves an action to the end.
        pane.setActionEnabled(QStringLiteral("zip"), false);
        pane.setActionEnabled(QStringLiteral("zip"), true);
        QCOMPARE(service.settings()->enabledActions(),
                 ids({DropActionID::SendToDevice, DropActionID::Unzip, DropActionID::Zip}));
        // The store keeps its own names, not the enum's: SendToDevice is written as "airDrop".
        // Files saved earlier depend on these names.
        QCOMPARE(storedConfig(f.store).value(QLatin1String("enabledActions")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("airDrop"), QStringLiteral("unzip"), QStringLiteral("zip")}));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(flags.count(), 2);

        // One switch-off removes every occurrence.
        service.settings()->setEnabledActions(ids({DropActionID::Copy, DropActionID::Zip, DropActionID::Copy}));
        pane.setActionEnabled(QStringLiteral("copy"), false);
        QCOMPARE(service.settings()->enabledActions(), ids({DropActionID::Zip}));
        pane.setActionEnabled(QStringLiteral("zip"), false);
        QCOMPARE(service.settings()->enabledActions(), ids({}));
        // With the last action off, an empty list is stored. A missing key would read as an
        // invalid value here and would not match.
        QCOMPARE(storedConfig(f.store).value(QLatin1String("enabledActions")).toVariant(), QVariant(QVariantList()));
        for (const QVariant &flag : pane.enabledFlags())
            QCOMPARE(flag, QVariant(false));

        // Action names are matched exactly, so "Zip" is unknown and leaves the list alone.
        pane.setActionEnabled(QStringLiteral("Zip"), true);
        QCOMPARE(service.settings()->enabledActions(), ids({}));
        QCOMPARE(DropActionsPaneState::title(QStringLiteral("openWith")), QStringLiteral("Open With"));
    }

    void folderAndFormat()
    {
        QTemporaryDir desktop;
        QVERIFY(desktop.isValid());
        QString answer;
        int asked = 0;
        PreferencesContext::Platform platform;
        // Takes the place of the folder dialog and returns what `answer` holds at that moment. It
        // refers to both variables, so they are declared before the fixture that keeps it.
        platform.chooseFolder = [&] {
            ++asked;
            return answer;
        };
        PrefsFixture f(dropServices(desktop.path()), std::move(platform));
        DropActionsService &service = *f.manager->dropService();
        DropActionsPaneState pane;
        pane.setContext(f.context.get());

        const QString before = service.settings()->copyFolder();
        // A cancelled dialog changes nothing.
        pane.chooseFolder(DropActionsPaneState::CopyFolder);
        // The dialog was opened once, so the unchanged folder below comes from its answer and not
        // from a call that was left out.
        QCOMPARE(asked, 1);
        QCOMPARE(service.settings()->copyFolder(), before);
        // The folder is not created here; the path is taken and stored as chosen.
        answer = desktop.filePath(QStringLiteral("Out"));
        pane.chooseFolder(DropActionsPaneState::CopyFolder);
        QCOMPARE(service.settings()->copyFolder(), answer);
        QCOMPARE(storedConfig(f.store).value(QLatin1String("copyFolderPath")).toString(), answer);
        pane.chooseFolder(DropActionsPaneState::ShelfFolder);
        QCOMPARE(service.settings()->shelfFolder(), answer);
        // Sets a folder directly, without asking through the dialog.
        pane.setFolder(DropActionsPaneState::MoveFolder, desktop.path());
        QCOMPARE(service.settings()->moveFolder(), desktop.path());

        QCOMPARE(pane.formatIndex(), 0);
        QSignalSpy format(&pane, &DropActionsPaneState::formatChanged);
        // Labels and values are parallel lists, so the label's position finds the value: "JPEG" is
        // stored as "jpg".
        pane.setFormat(pane.formatValues().at(pane.formatLabels().indexOf(QStringLiteral("JPEG"))));
        QCOMPARE(service.settings()->imageConvertFormat(), QStringLiteral("jpg"));
        QCOMPARE(storedConfig(f.store).value(QLatin1String("imageConvertFormat")).toString(), QStringLiteral("jpg"));
        QCOMPARE(pane.formatIndex(), 1);
        // One change, one signal, so the control is not updated twice.
        QCOMPARE(format.count(), 1);
        // A stored value other than the four selects no segment.
        service.settings()->setImageConvertFormat(QStringLiteral("jpeg"));
        QCOMPARE(pane.formatIndex(), -1);
        service.settings()->setImageConvertFormat(QStringLiteral("PNG"));
        // Matching is exact in case as well, so the capital spelling selects nothing either.
        QCOMPARE(pane.formatIndex(), -1);
    }

    void permissionRowTexts()
    {
        PreferencesContext::Platform platform;
        PrefsFixture f({}, std::move(platform));
        PermissionsPaneState pane;
        pane.setContext(f.context.get());
        // A new pane has asked nothing yet.
        const QVariantList rows = pane.rows();
        const QStringList titles{QStringLiteral("Calendar"), QStringLiteral("Reminders"), QStringLiteral("Bluetooth"),
                                 QStringLiteral("Notifications")};
        // Row numbers, titles and the entries of rows() have to stay in the same order, because
        // the view addresses rows by index.
        for (int row = 0; row < PermissionsPaneState::RowCount; ++row) {
            QCOMPARE(pane.status(PermissionsPaneState::Row(row)), PermStatus::NotDetermined);
            QCOMPARE(rows.at(row).toMap().value(QStringLiteral("title")).toString(), titles.at(row));
            QCOMPARE(rows.at(row).toMap().value(QStringLiteral("badge")).toString(), QStringLiteral("Not requested"));
        }
        QCOMPARE(PermissionsPaneState::badgeText(PermStatus::Checking), QStringLiteral("Checking…"));
        // The footer speaks of the desktop's own tool, or of the rows where none is known.
        QVERIFY(!pane.footer().contains(QLatin1String("System Settings")));
        QVERIFY(pane.footer().contains(QLatin1String("says what to do")));
        PreferencesContext::Platform kde;
        kde.settingsToolName = QStringLiteral("System Settings");
        PrefsFixture k({}, std::move(kde));
        // The same pane is given another context, and its footer has to follow the new platform
        // rather than keep the first text.
        pane.setContext(k.context.get());
        QCOMPARE(pane.footer(),
                 QStringLiteral("Brimlet needs these permissions to power specific widgets. Click "
                                "\"Open Settings\" to grant access in System Settings."));
    }

    void calendarFolder_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<PermStatus>("expected");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("actionText");
        // ROOT in the hints stands for the folder's path, which is known only once the temporary
        // folder exists; the test puts it in before comparing.
        QTest::newRow("usable") << "usable" << PermStatus::Granted << ""
                                << "";
        // Only a missing folder gets a button, as the application can create it. A folder it may
        // not use is for the user to sort out, so the hint has to be enough.
        QTest::newRow("missing") << "missing" << PermStatus::NotDetermined
                                 << "Brimlet reads calendars from ROOT, which does not exist yet."
                                 << "Create Folder";
        QTest::newRow("a file in its place")
            << "file" << PermStatus::Denied << "Brimlet cannot read and write ROOT. Check the folder's permissions."
            << "";
        QTest::newRow("read-only") << "readonly" << PermStatus::Denied
                                   << "Brimlet cannot read and write ROOT. Check the folder's permissions."
                                   << "";
    }
    void calendarFolder()
    {
        QFETCH(QString, setup);
        QFETCH(PermStatus, expected);
        QFETCH(QString, hint);
        QFETCH(QString, actionText);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("calendars"));
        if (setup == QLatin1String("usable") || setup == QLatin1String("readonly"))
            QVERIFY(QDir().mkpath(root));
        if (setup == QLatin1String("readonly"))
            QVERIFY(QFile::setPermissions(root, QFile::ReadOwner | QFile::ExeOwner));
        if (setup == QLatin1String("file")) {
            QFile blocker(root);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // An account such as root writes regardless of the permission bits, so the case cannot be
        // set up and is left out.
        if (setup == QLatin1String("readonly") && QFileInfo(root).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        PreferencesContext::Platform platform;
        platform.calendarRoot = root;
        PrefsFixture f({}, std::move(platform));
        PermissionsPaneState pane;
        pane.setContext(f.context.get());
        // Starts the check and returns; the answer comes later through the event loop.
        pane.refresh();
        // Nothing is known before the folder has been looked at.
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::Checking);
        QCOMPARE(pane.rows().at(0).toMap().value(QStringLiteral("badge")).toString(), QStringLiteral("Checking…"));
        // No button while the answer is open, as it is not yet known what it should do.
        QCOMPARE(pane.rows().at(0).toMap().value(QStringLiteral("actionText")).toString(), QString());
        QVERIFY(allAnswered(pane));
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), expected);
        // Calendars and tasks share the folder, so one look at it answers both rows.
        QCOMPARE(pane.status(PermissionsPaneState::RemindersRow), expected);
        const QVariantMap row = pane.rows().at(0).toMap();
        QCOMPARE(row.value(QStringLiteral("badge")).toString(), PermissionsPaneState::badgeText(expected));
        QCOMPARE(row.value(QStringLiteral("hint")).toString(), QString(hint).replace(QLatin1String("ROOT"), root));
        QCOMPARE(row.value(QStringLiteral("actionText")).toString(), actionText);
        // Gives the rights back before the temporary folder is removed. Where nothing was created
        // the call simply fails, and its result is not used.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void createCalendarFolder()
    {
        QTemporaryDir dir;
        // Two levels missing: the parents are made too.
        const QString root = dir.filePath(QStringLiteral("brimlet/calendars"));
        PreferencesContext::Platform platform;
        platform.calendarRoot = root;
        PrefsFixture f({}, std::move(platform));
        PermissionsPaneState pane;
        pane.setContext(f.context.get());
        pane.refresh();
        QVERIFY(allAnswered(pane));
        // The tasks row has the same status as the calendar row but its own wording, which is
        // checked next.
        QCOMPARE(pane.status(PermissionsPaneState::RemindersRow), PermStatus::NotDetermined);
        QCOMPARE(pane.rows().at(1).toMap().value(QStringLiteral("hint")).toString(),
                 QStringLiteral("Brimlet keeps task lists in %1, which does not exist yet.").arg(root));
        // Looking must not create: the folder appears only when the user asks for it.
        QVERIFY(!QFileInfo::exists(root));
        pane.act(PermissionsPaneState::RemindersRow);
        // The button was pressed on the tasks row, yet the calendar row is checked again too,
        // because both depend on the folder just made.
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::Checking);
        QVERIFY(allAnswered(pane));
        QVERIFY(QFileInfo(root).isDir());
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::Granted);
        QCOMPARE(pane.status(PermissionsPaneState::RemindersRow), PermStatus::Granted);
        QCOMPARE(pane.rows().at(0).toMap().value(QStringLiteral("actionText")).toString(), QString());
        // A granted row has nothing to do.
        pane.act(PermissionsPaneState::CalendarRow);
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::Granted);
    }

    void createdFolderReachesTheServices()
    {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("calendars"));
        PreferencesContext::Platform platform;
        platform.calendarRoot = root;
        // Services and pane look at the same folder, so a change made by one can be seen by the
        // other.
        PrefsFixture f(calendarServices(root), std::move(platform));
        CalendarService *calendar = f.manager->calendarService();
        // The services made the folder at start; the user removed it since.
        QTRY_VERIFY(calendar->isAuthorized());
        QVERIFY(QDir(root).removeRecursively());
        PermissionsPaneState pane;
        pane.setContext(f.context.get());
        pane.refresh();
        QVERIFY(allAnswered(pane));
        // The pane looks at the disk itself and does not repeat what the services found at start.
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::NotDetermined);
        // Connected after the first authorization, so the spies count only what the button sets
        // off.
        QSignalSpy asked(calendar, &CalendarService::isAuthorizedChanged);
        QSignalSpy askedTodo(f.manager->todoService(), &TodoService::isAuthorizedChanged);
        pane.act(PermissionsPaneState::CalendarRow);
        QVERIFY(allAnswered(pane));
        QCOMPARE(pane.status(PermissionsPaneState::CalendarRow), PermStatus::Granted);
        // Creating the folder has to make both services ask again. Without that they would stay
        // with the folder they knew before it was removed.
        QTRY_COMPARE(asked.count(), 1);
        QTRY_COMPARE(askedTodo.count(), 1);
        QVERIFY(calendar->isAuthorized());
        QVERIFY(f.manager->todoService()->isAuthorized());
    }

    void busPermissions()
    {
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QList<QStringList> opened;
        // Makes a new platform for each fixture, since a fixture takes its platform over. Both
        // share the bus and the list of opened commands and differ in the time-out.
        const auto platformOn = [&](int timeoutMs) {
            PreferencesContext::Platform platform;
            platform.notificationBus = bus.connection();
            platform.bluetoothBus = bus.connection();
            platform.probeTimeoutMs = timeoutMs;
            // Only Bluetooth has a command here, so the notifications row shows what happens where
            // no tool is known.
            platform.settingsCommand = [](Page page) -> OptList {
                if (page == Page::Bluetooth)
                    return QStringList{QStringLiteral("/usr/bin/tool"), QStringLiteral("bluetooth")};
                return std::nullopt;
            };
            // Notes the command instead of starting a program.
            platform.openSettings = [&](const QStringList &c) { opened << c; };
            return platform;
        };
        PrefsFixture f({}, platformOn(3000));
        PermissionsPaneState pane;
        pane.setContext(f.context.get());
        // Each round first has to fall back to "Checking", so that an old answer is not taken for
        // a new one, and then waits for all rows.
        const auto refresh = [&] {
            pane.refresh();
            QCOMPARE(pane.status(PermissionsPaneState::BluetoothRow), PermStatus::Checking);
            QCOMPARE(pane.status(PermissionsPaneState::NotificationsRow), PermStatus::Checking);
            QVERIFY(allAnswered(pane));
        };
        // Rows by number: 2 is Bluetooth, 3 is notifications.
        const auto hint = [&](int row) { return pane.rows().at(row).toMap().value(QStringLiteral("hint")).toString(); };
        const auto actionText = [&](int row) {
            return pane.rows().at(row).toMap().value(QStringLiteral("actionText")).toString();
        };

        // Neither BlueZ nor a notification server on the bus.
        refresh();
        QCOMPARE(pane.status(PermissionsPaneState::BluetoothRow), PermStatus::Denied);
        QCOMPARE(pane.status(PermissionsPaneState::NotificationsRow), PermStatus::Denied);
        QCOMPARE(hint(2), QStringLiteral("BlueZ is not running. Install the bluez package and start its service."));
        QCOMPARE(hint(3),
                 QStringLiteral("No notification server is running. Start your desktop's notification service."));
        // A button only where a settings tool is known.
        QCOMPARE(actionText(2), QStringLiteral("Open Settings"));
        QCOMPARE(actionText(3), QString());
        // This row has no command and row 7 does not exist; both calls have to be ignored.
        pane.act(PermissionsPaneState::NotificationsRow);
        pane.act(7);
        QVERIFY(opened.isEmpty());
        pane.act(PermissionsPaneState::BluetoothRow);
        // The command is handed over as the platform gave it, one entry per argument, and once.
        QCOMPARE(opened, (QList<QStringList>{{QStringLiteral("/usr/bin/tool"), QStringLiteral("bluetooth")}}));

        // BlueZ without an adapter, and a notification server.
        QVERIFY(bus.startDbusMock(QStringLiteral("bluez5"), QStringLiteral("org.bluez"), true));
        // The process is kept so that it can be halted further down.
        QProcess *notifications = bus.startDbusMock(QStringLiteral("notification_daemon"),
                                                    QStringLiteral("org.freedesktop.Notifications"), false);
        QVERIFY(notifications);
        refresh();
        QCOMPARE(pane.status(PermissionsPaneState::BluetoothRow), PermStatus::Denied);
        // BlueZ now answers but has no adapter, which is still a denial, only with a different
        // hint than when the service is absent.
        QCOMPARE(hint(2), QStringLiteral("BlueZ finds no Bluetooth adapter. Plug one in or turn it on."));
        QCOMPARE(pane.status(PermissionsPaneState::NotificationsRow), PermStatus::Granted);
        QCOMPARE(hint(3), QString());
        QCOMPARE(actionText(3), QString());

        QDBusInterface mock(QStringLiteral("org.bluez"), QStringLiteral("/"), QStringLiteral("org.bluez.Mock"),
                            bus.connection());
        // The adapter has to be on the bus before the pane looks, so the mock's reply is awaited
        // and checked first.
        QVERIFY(
            QDBusReply<QString>(mock.call(QStringLiteral("AddAdapter"), QStringLiteral("hci0"), QStringLiteral("host")))
                .isValid());
        refresh();
        QCOMPARE(pane.status(PermissionsPaneState::BluetoothRow), PermStatus::Granted);
        QCOMPARE(actionText(2), QString());

        // A server that owns its name but does not answer: denied after the time-out.
        PrefsFixture slow({}, platformOn(300));
        // A second pane with a time-out of 300 ms instead of 3000, so the test need not sit
        // through the long one.
        PermissionsPaneState slowPane;
        slowPane.setContext(slow.context.get());
        ::kill(pid_t(notifications->processId()), SIGSTOP);
        QElapsedTimer clock;
        clock.start();
        slowPane.refresh();
        QVERIFY(allAnswered(slowPane));
        ::kill(pid_t(notifications->processId()), SIGCONT);
        // Shows that the pane waited for the time-out and did not give up at once. 250 instead of
        // 300 leaves room for a timer that fires a little early.
        QVERIFY(clock.elapsed() >= 250);
        QCOMPARE(slowPane.status(PermissionsPaneState::NotificationsRow), PermStatus::Denied);
        QCOMPARE(slowPane.rows().at(3).toMap().value(QStringLiteral("hint")).toString(),
                 QStringLiteral("The notification server did not answer in time."));
        // The halted server holds up its own row only; BlueZ is asked separately and its answer
        // still counts.
        QCOMPARE(slowPane.status(PermissionsPaneState::BluetoothRow), PermStatus::Granted);

        {
            // A pane that is gone before the answers arrive drops them.
            auto gone = std::make_unique<PermissionsPaneState>();
            gone->setContext(f.context.get());
            gone->refresh();
            // Destroys the pane while its requests are still under way.
            gone.reset();
            // Gives the replies time to arrive. The test passes if none of them reaches for the
            // destroyed pane.
            QTest::qWait(100);
        }
    }

private:
    // Filled on first use by formats_data() and kept as long as the test object. LOCPATH points at
    // its folder until then, so each row can switch to the locale without building it again.
    std::unique_ptr<CommaLocale> m_commaLocale;
};

QTEST_MAIN(TestPaneState)
#include "tst_panestate.moc"
