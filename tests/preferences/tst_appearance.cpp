/*
 * Follows the desktop's light or dark preference from a D-Bus reply to the application's palette.
 * The first tests check the mapping alone, from reply to scheme and from scheme to palette. The
 * others run AppearancePortal against a mock portal on a private bus, or against none. There the
 * mock has to offer its method before start() is called, and the answer arrives later through the
 * event loop. The palette belongs to the whole application, so it is reset after each test.
 */
#include "AppearancePortal.h"
#include "PrivateBus.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using Scheme = AppearancePortal::ColorScheme;
// Lets the scheme travel in a QVariant, as the columns of a test table need.
Q_DECLARE_METATYPE(AppearancePortal::ColorScheme)

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A settings portal on the private bus whose methods answer with `code`.
bool startPortal(PrivateBus &bus, const QString &method, const QString &code)
{
    if (!bus.startService(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-m"), QStringLiteral("dbusmock"), kPortal, kPath,
                           QStringLiteral("org.freedesktop.portal.Settings")},
                          kPortal))
        return false;
    QDBusInterface mock(kPortal, kPath, QStringLiteral("org.freedesktop.DBus.Mock"), bus.connection());
    // The method takes two strings and returns one variant. `code` is Python that the mock runs on
    // each call, and what it assigns to `ret` is the reply.
    const QDBusMessage r = mock.call(QStringLiteral("AddMethod"), QStringLiteral("org.freedesktop.portal.Settings"),
                                     method, QStringLiteral("ss"), QStringLiteral("v"), code);
    return r.type() == QDBusMessage::ReplyMessage;
}

// Looks at background and text together, on a scale of 0 to 255, so a palette that changed only
// one of them does not count as dark.
bool isDark(const QPalette &p)
{
    return p.color(QPalette::Window).lightness() < 100 && p.color(QPalette::WindowText).lightness() > 200;
}
} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QGuiApplication::setPalette(QPalette()); }

    void schemeFromReply_data()
    {
        // Only the numbers 1 and 2 select a scheme. Other numbers, text that looks like a number
        // and an empty reply mean no preference. Variants inside variants are unwrapped first.
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<Scheme>("scheme");
        QTest::newRow("dark") << QVariant(1u) << Scheme::Dark;
        QTest::newRow("light") << QVariant(2u) << Scheme::Light;
        QTest::newRow("no preference") << QVariant(0u) << Scheme::NoPreference;
        QTest::newRow("unknown value") << QVariant(7u) << Scheme::NoPreference;
        QTest::newRow("text") << QVariant(QStringLiteral("1")) << Scheme::NoPreference;
        QTest::newRow("nothing") << QVariant() << Scheme::NoPreference;
        QTest::newRow("nested variants") << QVariant::fromValue(
            QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(1u)))))
                                         << Scheme::Dark;
    }
    void schemeFromReply()
    {
        QFETCH(QVariant, reply);
        QTEST(AppearancePortal::schemeFromReply(reply), "scheme");
    }

    void palettes()
    {
        const QPalette fallback;
        QVERIFY(isDark(AppearancePortal::paletteFor(Scheme::Dark, fallback)));
        QVERIFY(AppearancePortal::paletteFor(Scheme::Light, fallback).color(QPalette::Window).lightness() > 200);
        // Without a preference the palette passed in comes back unchanged.
        QCOMPARE(AppearancePortal::paletteFor(Scheme::NoPreference, fallback), fallback);
    }

    void portalAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("code");
        QTest::addColumn<Scheme>("scheme");
        QTest::newRow("ReadOne dark") << "ReadOne"
                                      << "ret = dbus.UInt32(1)" << Scheme::Dark;
        QTest::newRow("ReadOne light") << "ReadOne"
                                       << "ret = dbus.UInt32(2)" << Scheme::Light;
        // An older portal has only Read, whose value sits in one more variant.
        QTest::newRow("Read only, dark") << "Read"
                                         << "ret = dbus.UInt32(1, variant_level=2)" << Scheme::Dark;
    }
    void portalAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QString, code);
        QFETCH(Scheme, scheme);
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QVERIFY(startPortal(bus, method, code));
        AppearancePortal portal(bus.connection());
        // Connected before start(), so the one signal cannot be missed.
        QSignalSpy changed(&portal, &AppearancePortal::colorSchemeChanged);
        portal.start();
        // Asynchronous: nothing has changed yet.
        QCOMPARE(portal.colorScheme(), Scheme::NoPreference);
        QVERIFY(changed.wait(5000));
        QCOMPARE(portal.colorScheme(), scheme);
        // The scheme alone is not enough: the application's palette has to have followed it.
        QCOMPARE(isDark(QGuiApplication::palette()), scheme == Scheme::Dark);
    }

    void noPortalKeepsTheDefault()
    {
        const QPalette before = QGuiApplication::palette();
        {
            PrivateBus bus;
            QVERIFY(bus.isRunning());
            AppearancePortal portal(bus.connection());
            QSignalSpy changed(&portal, &AppearancePortal::colorSchemeChanged);
            portal.start();
            // No signal is expected, so this takes the full half second, time enough for a wrong
            // one to arrive.
            QVERIFY(!changed.wait(500));
            QCOMPARE(portal.colorScheme(), Scheme::NoPreference);
        }
        AppearancePortal offline{QDBusConnection(QString())};
        offline.start();
        // Neither a bus without a portal nor a missing connection may touch the palette.
        QCOMPARE(QGuiApplication::palette(), before);
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
