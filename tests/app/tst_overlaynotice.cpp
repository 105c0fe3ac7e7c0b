// A window's notice: one text, one cancellable timer, fed by the drop
// service's status and by the screen count at a rebuild.
#include "DropActionsService.h"
#include "OverlayNotice.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

class TestOverlayNotice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenNotice_data();
    void screenNotice();
    void replacedAndTimed();
    void dropStatus();
};

void TestOverlayNotice::screenNotice_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("now");
    QTest::addColumn<QString>("text");
    QTest::newRow("first build") << 0 << 2 << QString();
    QTest::newRow("one to two") << 1 << 2 << QStringLiteral("Monitor connected");
    QTest::newRow("two to three") << 2 << 3 << QStringLiteral("Monitor connected");
    QTest::newRow("two to one") << 2 << 1 << QStringLiteral("Monitor disconnected");
    QTest::newRow("same count") << 2 << 2 << QString();
    QTest::newRow("none left") << 1 << 0 << QString();
}

void TestOverlayNotice::screenNotice()
{
    QFETCH(int, previous);
    QFETCH(int, now);
    QTEST(OverlayNotice::screenNotice(previous, now), "text");
}

void TestOverlayNotice::replacedAndTimed()
{
    QCOMPARE(OverlayNotice(nullptr).timer().interval(), 3000);
    OverlayNotice n(nullptr, 400);
    QVERIFY(!n.hasNotice());
    QElapsedTimer sinceB;
    n.show(QStringLiteral("A"));
    QCOMPARE(n.text(), QStringLiteral("A"));
    QTest::qWait(150);
    n.show(QStringLiteral("B"));
    sinceB.start();
    QCOMPARE(n.text(), QStringLiteral("B"));
    // A's time is up, but its timer was cancelled.
    QTest::qWait(320);
    QVERIFY(n.hasNotice());
    QCOMPARE(n.text(), QStringLiteral("B"));
    QTRY_VERIFY_WITH_TIMEOUT(!n.hasNotice(), 2000);
    QVERIFY(sinceB.elapsed() >= 390);
    QVERIFY(n.text().isNull());
}

void TestOverlayNotice::dropStatus()
{
    DropActionsService drop;
    drop.setLastStatus(QStringLiteral("Saved 1 file(s) to Shelf"));
    OverlayNotice n(&drop);
    QSignalSpy changed(&n, &OverlayNotice::changed);
    // The status current at creation raises nothing.
    QVERIFY(!n.hasNotice());

    drop.setLastStatus(QStringLiteral("Zipped 2 file(s)"));
    QCOMPARE(n.text(), QStringLiteral("Zipped 2 file(s)"));
    QVERIFY(n.timer().isActive());
    n.clear();
    // The same text again: announced, but not a change.
    drop.setLastStatus(QStringLiteral("Zipped 2 file(s)"));
    QVERIFY(!n.hasNotice());

    // Emptied by a new drag: a shown notice stays; a failure shows too.
    n.show(QStringLiteral("Monitor connected"));
    drop.setLastStatus(QString());
    QCOMPARE(n.text(), QStringLiteral("Monitor connected"));
    drop.setLastStatus(QStringLiteral("Copy failed: No space left on device"));
    QCOMPARE(n.text(), QStringLiteral("Copy failed: No space left on device"));
    QCOMPARE(changed.size(), 4);
}

QTEST_GUILESS_MAIN(TestOverlayNotice)
#include "tst_overlaynotice.moc"
