/*
 * Checks the plain functions that turn readings into what the widgets show: bar shares, clock and
 * day texts, volume, rates, quotes, pomodoro values and load colours. A test with a matching
 * _data() function runs once per row of that table, and the rows hold the limits and edge cases
 * that the body then compares. Several expected texts pin down rounding where a tie goes to the
 * even digit, so a formatter that rounds ties up would fail here. The tests share no state except
 * the process locale, which the last one changes and puts back.
 */
#include "WidgetRules.h"

#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <clocale>
#include <limits>

using namespace WidgetRules;

// The slots dayProgress() and quoteOfTheDay() have the names of functions they test, and inside
// the class the member is found first. Calls to those functions therefore spell out WidgetRules::
// in spite of the using directive.
class TestWidgetRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void miniBar_data();
    void miniBar();
    void clockTexts_data();
    void clockTexts();
    void dayProgress_data();
    void dayProgress();
    void dayProgressAcrossClockChanges_data();
    void dayProgressAcrossClockChanges();
    void speaker_data();
    void speaker();
    void everyWholePercentShowsItself();
    void volumeDeltaInFloat();
    void rates_data();
    void rates();
    void quoteTable();
    void quoteOfTheDay_data();
    void quoteOfTheDay();
    void pomodoro_data();
    void pomodoro();
    void sessionDots();
    void systemRows_data();
    void systemRows();
    void diskFree_data();
    void diskFree();
    void formatsIgnoreTheProcessLocale();
};

void TestWidgetRules::miniBar_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("share");
    QTest::newRow("negative") << -0.2 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("half") << 0.5 << 0.5;
    QTest::newRow("one") << 1.0 << 1.0;
    QTest::newRow("over") << 1.7 << 1.0;
    // Not a number gives a full bar, not an empty one. Every comparison with NaN is false, so
    // swapping the order of a min/max clamp can change this row and no other.
    QTest::newRow("NaN fills") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0;
}

void TestWidgetRules::miniBar()
{
    QFETCH(double, value);
    QFETCH(double, share);
    QCOMPARE(miniBarShare(value), share);
}

void TestWidgetRules::clockTexts_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");
    const QTimeZone utc = QTimeZone::utc();
    // Seconds are cut off: 09:05:59 is still 09:05. The hour keeps its leading zero while the day
    // of the month has none.
    QTest::newRow("morning, two digits") << QDateTime(QDate(2025, 3, 4), QTime(9, 5, 59), utc)
                                         << QStringLiteral("09:05") << QStringLiteral("Tue, Mar 4");
    QTest::newRow("evening, 24 hours") << QDateTime(QDate(2025, 3, 4), QTime(21, 5), utc) << QStringLiteral("21:05")
                                       << QStringLiteral("Tue, Mar 4");
    QTest::newRow("midnight") << QDateTime(QDate(2025, 12, 25), QTime(0, 0), utc) << QStringLiteral("00:00")
                              << QStringLiteral("Thu, Dec 25");
}

void TestWidgetRules::clockTexts()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, time);
    QFETCH(QString, date);
    // Passed explicitly, so the day and month names do not depend on the default locale of the
    // machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(clockTime(now, english), time);
    QCOMPARE(clockDate(now, english), date);
}

void TestWidgetRules::dayProgress_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("left");
    QTest::newRow("midnight") << QTime(0, 0) << 0.0 << QStringLiteral("0%") << QStringLiteral("24h 0m left");
    QTest::newRow("noon") << QTime(12, 0) << 0.5 << QStringLiteral("50%") << QStringLiteral("12h 0m left");
    // 86370 of 86400 seconds round up to 100 %, while the 30 seconds left are cut down to 0 whole
    // minutes.
    QTest::newRow("last half minute") << QTime(23, 59, 30) << 86370.0 / 86400 << QStringLiteral("100%")
                                      << QStringLiteral("0m left");
    // 3599 seconds are left, which is 59 whole minutes; below one hour the text drops its hours
    // part.
    QTest::newRow("just under an hour") << QTime(23, 0, 1) << 82801.0 / 86400 << QStringLiteral("96%")
                                        << QStringLiteral("59m left");
    // 18210 seconds are left: 5 hours, 3 minutes and 30 seconds, of which the seconds are dropped.
    // The share, 78.9 %, is rounded instead.
    QTest::newRow("hours and minutes") << QTime(18, 56, 30) << 68190.0 / 86400 << QStringLiteral("79%")
                                       << QStringLiteral("5h 3m left");
    // 2.5 % exactly: printf rounds the tie to even.
    QTest::newRow("tie to even") << QTime(0, 36) << 0.025 << QStringLiteral("2%") << QStringLiteral("23h 24m left");
    // 432 of 86400 seconds are exactly 0.5 %, and the even neighbour is 0. The 85968 seconds left
    // make 23 h 52 m 48 s.
    QTest::newRow("tie 0.5") << QTime(0, 7, 12) << 0.005 << QStringLiteral("0%") << QStringLiteral("23h 52m left");
    // 60.5 seconds are left and show as one whole minute. The half second still counts in the
    // fraction.
    QTest::newRow("fraction of a second truncated")
        << QTime(23, 58, 59, 500) << 86339.5 / 86400 << QStringLiteral("100%") << QStringLiteral("1m left");
}

void TestWidgetRules::dayProgress()
{
    QFETCH(QTime, time);
    QFETCH(double, fraction);
    QFETCH(QString, percent);
    QFETCH(QString, left);
    const DayProgress p = WidgetRules::dayProgress(QDateTime(QDate(2025, 3, 4), time, QTimeZone::utc()));
    // QCOMPARE allows doubles a tiny relative difference, so the fraction may be computed in
    // another order than in the table.
    QCOMPARE(p.fraction, fraction);
    QCOMPARE(p.percentText, percent);
    QCOMPARE(p.remainingText, left);
}

// Progress is real time passed over the real length of the day. At 23:30 that is 24.5 of 25 hours
// on the long day, 98 %, and 22.5 of 23 hours on the short one, 97.8 %.
void TestWidgetRules::dayProgressAcrossClockChanges_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("left");
    const QTimeZone berlin("Europe/Berlin");
    // 25 hours: the last half hour is still a half hour, never "102%".
    QTest::newRow("long day, late") << QDateTime(QDate(2025, 10, 26), QTime(23, 30), berlin) << QStringLiteral("98%")
                                    << QStringLiteral("30m left");
    // 23 hours: the day still ends at 100 %.
    QTest::newRow("short day, late") << QDateTime(QDate(2025, 3, 30), QTime(23, 30), berlin) << QStringLiteral("98%")
                                     << QStringLiteral("30m left");
    // Only 11 of the day's 23 hours have passed at noon: 47.8 %, shown as 48 %. Dividing the clock
    // time by 24 hours would give 50 %.
    QTest::newRow("short day, noon") << QDateTime(QDate(2025, 3, 30), QTime(12, 0), berlin) << QStringLiteral("48%")
                                     << QStringLiteral("12h 0m left");
}

void TestWidgetRules::dayProgressAcrossClockChanges()
{
    // Without the zone's rules the table's times mean nothing, so the test is skipped before it
    // reads them.
    if (!QTimeZone("Europe/Berlin").isValid())
        QSKIP("no time zone data");
    QFETCH(QDateTime, now);
    QFETCH(QString, percent);
    QFETCH(QString, left);
    const DayProgress p = WidgetRules::dayProgress(now);
    QCOMPARE(p.percentText, percent);
    QCOMPARE(p.remainingText, left);
    QVERIFY(p.fraction >= 0 && p.fraction <= 1);
}

// The symbol changes at set volumes: none at all is the slashed speaker, 0.33 already has one wave
// and 0.66 already has three. The rows at 0.32 and 0.33 stand on both sides of the first limit.
void TestWidgetRules::speaker_data()
{
    QTest::addColumn<float>("volume");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("percent");
    QTest::newRow("mute") << 0.0f << QStringLiteral("speaker.slash.fill") << QStringLiteral("0%");
    QTest::newRow("0.32") << 0.32f << QStringLiteral("speaker.fill") << QStringLiteral("32%");
    QTest::newRow("0.33") << 0.33f << QStringLiteral("speaker.wave.1.fill") << QStringLiteral("33%");
    // Cut off, not rounded: 33.9 shows as 33 %.
    QTest::newRow("0.339 truncates") << 0.339f << QStringLiteral("speaker.wave.1.fill") << QStringLiteral("33%");
    QTest::newRow("half") << 0.5f << QStringLiteral("speaker.wave.1.fill") << QStringLiteral("50%");
    QTest::newRow("0.66") << 0.66f << QStringLiteral("speaker.wave.3.fill") << QStringLiteral("66%");
    QTest::newRow("full") << 1.0f << QStringLiteral("speaker.wave.3.fill") << QStringLiteral("100%");
    // The float nearest to 0.53 lies slightly below it, so a plain cut after multiplying by 100
    // would show 52 %.
    QTest::newRow("53 stays 53") << 53 / 100.0f << QStringLiteral("speaker.wave.1.fill") << QStringLiteral("53%");
}

void TestWidgetRules::speaker()
{
    QFETCH(float, volume);
    QFETCH(QString, symbol);
    QFETCH(QString, percent);
    QCOMPARE(speakerSymbol(volume), symbol);
    QCOMPARE(volumePercentText(volume), percent);
}

// Goes through all 101 values because their floats fall on either side of the exact hundredth. The
// text has to give back n for each of them and still cut 0.339 down to 33 %.
void TestWidgetRules::everyWholePercentShowsItself()
{
    // The service publishes percent / 100 in float.
    for (int n = 0; n <= 100; ++n)
        QCOMPARE(volumePercentText(float(n) / 100.0f), QString::number(n) + QLatin1Char('%'));
}

void TestWidgetRules::volumeDeltaInFloat()
{
    QCOMPARE(volumeDelta(0.5, 0.3f), 0.5f - 0.3f);
    // 0.3 as a double and 0.3f differ by about 1e-8. Narrowing the first argument before
    // subtracting makes equal volumes give exactly 0.
    QCOMPARE(volumeDelta(0.3, 0.3f), 0.0f);
    QCOMPARE(volumeDelta(0.0, 1.0f), -1.0f);
}

void TestWidgetRules::rates_data()
{
    QTest::addColumn<double>("kbs");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0.0 << QStringLiteral("0 B/s");
    // Half a KB/s shows as 0 B/s, not as 512 B/s.
    QTest::newRow("0.5") << 0.5 << QStringLiteral("0 B/s");
    QTest::newRow("1") << 1.0 << QStringLiteral("1 KB/s");
    QTest::newRow("2.5 ties to even") << 2.5 << QStringLiteral("2 KB/s");
    QTest::newRow("1023.4") << 1023.4 << QStringLiteral("1023 KB/s");
    // The unit is chosen from the value before rounding. 1023.6 is below 1024 and stays in KB/s,
    // although it then rounds to 1024.
    QTest::newRow("1023.6 rounds up") << 1023.6 << QStringLiteral("1024 KB/s");
    QTest::newRow("1024") << 1024.0 << QStringLiteral("1.0 MB/s");
    // 1280 / 1024 is exactly 1.25, a tie that goes to the even digit 2.
    QTest::newRow("1280 ties to even") << 1280.0 << QStringLiteral("1.2 MB/s");
    QTest::newRow("1536") << 1536.0 << QStringLiteral("1.5 MB/s");
    // MB/s is the largest unit: 3072 MB/s does not turn into GB/s.
    QTest::newRow("big") << 1024.0 * 1024 * 3 << QStringLiteral("3072.0 MB/s");
}

void TestWidgetRules::rates()
{
    QFETCH(double, kbs);
    QFETCH(QString, text);
    QCOMPARE(formatRate(kbs), text);
}

void TestWidgetRules::quoteTable()
{
    // The order is fixed here as well as the texts, because quoteIndex() picks an entry by
    // position. Moving one would change the quote of many days.
    const QList<Quote> &q = quotes();
    QCOMPARE(q.size(), 12);
    const QStringList texts = {
        QStringLiteral("Make each day your masterpiece."),
        QStringLiteral("Stay hungry, stay foolish."),
        QStringLiteral("Start where you are."),
        QStringLiteral("Done is better than perfect."),
        QStringLiteral("Be the change you wish to see."),
        QStringLiteral("The only way is through."),
        QStringLiteral("Make it simple but significant."),
        QStringLiteral("If not now, when?"),
        QStringLiteral("Your time is limited."),
        QStringLiteral("Dream big. Work hard."),
        QStringLiteral("Focus on what matters."),
        QStringLiteral("Small steps. Big goals."),
    };
    // The author checks cover the table in three parts: entries 0 to 7 have eight different
    // authors, entry 8 repeats the author of entry 1, and 9 to 11 are unknown.
    QSet<QString> firstEight;
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(q[i].text, texts[i]);
        QVERIFY(!q[i].author.isEmpty());
        if (i < 8)
            firstEight.insert(q[i].author);
    }
    QCOMPARE(firstEight.size(), 8);
    QCOMPARE(q[8].author, q[1].author);
    for (int i = 9; i < 12; ++i)
        QCOMPARE(q[i].author, QStringLiteral("Unknown"));
}

void TestWidgetRules::quoteOfTheDay_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("index");
    // Days are counted from 1, so the first day of year 1 has ordinal 1 and shows entry 1, not
    // entry 0.
    QTest::newRow("first day of the era") << QDate(1, 1, 1) << 1;
    // 739314 is the day's ordinal, and 739314 % 12 is 6. The next day gives 7, and twelve days
    // later the index is 6 again.
    QTest::newRow("2025-03-04") << QDate(2025, 3, 4) << int(739314 % 12);
    QTest::newRow("next day") << QDate(2025, 3, 5) << int(739315 % 12);
    QTest::newRow("twelve days later") << QDate(2025, 3, 16) << int(739314 % 12);
}

void TestWidgetRules::quoteOfTheDay()
{
    QFETCH(QDate, date);
    QFETCH(int, index);
    QCOMPARE(quoteIndex(dayOrdinal(date)), index);
    QCOMPARE(WidgetRules::quoteOfTheDay(date).text, quotes().at(index).text);
    // A multiple of 12 is entry 0; 11 then wraps to 0.
    QCOMPARE(quoteIndex(12 * 61612), 0);
    QCOMPARE(quoteIndex(11), 11);
    QCOMPARE(quoteIndex(12), 0);
    const Quote nine = quotes().at(9);
    QCOMPARE(quotedText(nine), QStringLiteral("\u201CDream big. Work hard.\u201D"));
    QCOMPARE(authorLine(nine), QStringLiteral("\u2014 Unknown"));
}

void TestWidgetRules::pomodoro_data()
{
    QTest::addColumn<int>("phase");
    QTest::addColumn<int>("remaining");
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("progress");
    QTest::newRow("fresh work") << 0 << 1500 << 1500 << QStringLiteral("WORK") << 0.0;
    QTest::newRow("a minute left") << 0 << 60 << 1500 << QStringLiteral("WORK") << 1.0 - 60.0 / 1500.0;
    // A duration of 0 must not be divided by; the progress is then 0.
    QTest::newRow("zero-length phase") << 1 << 0 << 0 << QStringLiteral("BREAK") << 0.0;
    QTest::newRow("long break half done") << 2 << 450 << 900 << QStringLiteral("LONG") << 0.5;
    // 1 - 3000 / 1500 is -1 and is returned as it is. miniBarShare() is what limits a negative
    // value to 0.
    QTest::newRow("overrun is left to the bar") << 0 << 3000 << 1500 << QStringLiteral("WORK") << -1.0;
}

void TestWidgetRules::pomodoro()
{
    QFETCH(int, phase);
    QFETCH(int, remaining);
    QFETCH(int, duration);
    QFETCH(QString, word);
    QFETCH(double, progress);
    QCOMPARE(phaseWord(phase), word);
    QCOMPARE(pomodoroProgress(remaining, duration), progress);
}

void TestWidgetRules::sessionDots()
{
    QCOMPARE(sessionDotCount(4), 4);
    QCOMPARE(sessionDotCount(0), 0);
    // A negative count gives no dots and a huge one stops at kMaxSessionDots, which keeps the
    // number of dots to draw bounded.
    QCOMPARE(sessionDotCount(-3), 0);
    QCOMPARE(sessionDotCount(1'000'000'000), kMaxSessionDots);
}

void TestWidgetRules::systemRows_data()
{
    QTest::addColumn<double>("share");
    QTest::addColumn<QColor>("color");
    const QColor red = QColor::fromRgbF(1.0f, 0.35f, 0.3f);
    const QColor orange = QColor::fromRgbF(1.0f, 0.6f, 0.2f);
    const QColor green = QColor::fromRgbF(0.35f, 0.85f, 0.5f);
    QTest::newRow("cpu 42.4") << cpuShare(42.4) << green;
    QTest::newRow("cpu 70") << cpuShare(70) << orange;
    // The limits are exclusive: exactly 0.85 is still orange, and exactly 0.65 in the last row is
    // still green.
    QTest::newRow("cpu 85 is not above 0.85") << cpuShare(85) << orange;
    QTest::newRow("cpu 85.1") << cpuShare(85.1) << red;
    QTest::newRow("mem 12.34 of 16") << usedShare(12.34, 16) << orange;
    // An unknown total gives a share of 0 and so the colour of a low load.
    QTest::newRow("mem total 0") << usedShare(3, 0) << green;
    QTest::newRow("disk 499.5 of 500") << usedShare(499.5, 500) << red;
    QTest::newRow("disk 300 of 500") << usedShare(300, 500) << green;
    QTest::newRow("0.65 is not above") << 0.65 << green;
}

void TestWidgetRules::systemRows()
{
    QFETCH(double, share);
    QFETCH(QColor, color);
    QCOMPARE(loadColor(share), color);
    QCOMPARE(cpuText(42.4), QStringLiteral("42%"));
    QCOMPARE(cpuText(42.5), QStringLiteral("42%")); // printf's tie to even
    QCOMPARE(cpuShare(42.4), 0.424);
    QCOMPARE(memText(12.34), QStringLiteral("12.3G"));
    QCOMPARE(usedShare(12.34, 16), 12.34 / 16);
    // A total of 0 or less gives 0, which avoids an infinite or negative share.
    QCOMPARE(usedShare(3, 0), 0.0);
    QCOMPARE(usedShare(3, -1), 0.0);
}

void TestWidgetRules::diskFree_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("text");
    // Below 1 GiB the text changes to MiB: 0.5 * 1024 is 512. Exactly 1 GiB, in the last row,
    // already uses G.
    QTest::newRow("half a GiB free") << 499.5 << 500.0 << QStringLiteral("512M free");
    QTest::newRow("200 GiB free") << 300.0 << 500.0 << QStringLiteral("200G free");
    QTest::newRow("unknown total") << 0.0 << 0.0 << QStringLiteral("\u2014");
    QTest::newRow("negative total") << 0.0 << -1.0 << QStringLiteral("\u2014");
    QTest::newRow("exactly 1 GiB") << 9.0 << 10.0 << QStringLiteral("1G free");
}

void TestWidgetRules::diskFree()
{
    QFETCH(double, used);
    QFETCH(double, total);
    QFETCH(QString, text);
    QCOMPARE(diskFreeText(used, total), text);
}

void TestWidgetRules::formatsIgnoreTheProcessLocale()
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // The pointer from setlocale() may be overwritten by the next call, so the name is copied
    // before the locale changes.
    const QByteArray saved = previous ? QByteArray(previous) : QByteArray("C");
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        QSKIP("no comma-decimal locale installed");
    // Both texts are made under the comma locale but compared after it is put back. A failing
    // QCOMPARE returns at once and would otherwise leave the locale changed.
    const QString mem = memText(12.34);
    const QString rate = formatRate(1536);
    std::setlocale(LC_NUMERIC, saved.constData());
    QCOMPARE(mem, QStringLiteral("12.3G"));
    QCOMPARE(rate, QStringLiteral("1.5 MB/s"));
}

QTEST_GUILESS_MAIN(TestWidgetRules)
#include "tst_widgetrules.moc"
