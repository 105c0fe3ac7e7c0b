/*
 * Checks the media player from its arithmetic up to its QML views. The arithmetic and glyph tests
 * call MediaProgress and the symbol helpers with tables of inputs. The view tests load a view from
 * the resources into a QQuickView, feed the service behind it and read items back by object name.
 * Widget bundles that set-up: answer() makes the service ask and the fake provider reply, and
 * item() waits for the view to settle. One test swaps the fake provider for a separate player
 * process on a private bus. Bindings, fades and scrolling advance in the event loop, so checks on
 * them poll or wait rather than read at once.
 */
#include "MediaProgress.h"
#include "MprisNowPlayingProvider.h"
#include "NowPlayingService.h"
#include "NowPlayingTestSupport.h"
#include "PrivateBus.h"
#include "SymbolGlyphs.h"
#include "Symbols.h"

#include <QBuffer>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QtQml/QQmlExtensionPlugin>

#include <limits>
#include <memory>

// The QML module is linked in statically, so its plugin has to be named here. Without this
// reference the linker may drop it and the import would find no types.
Q_IMPORT_QML_PLUGIN(Brimlet_NowPlayingPlugin)

namespace {
// A 60 by 40 picture of one colour, encoded in memory, as a player would deliver cover bytes. It
// is wider than high, while the view shows covers in a square.
QByteArray coverBytes()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(200, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is spelled out because a buffer has no file name whose suffix could tell it.
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestPlayerViews : public QObject
{
    Q_OBJECT

    // The media widget in a window of one zone's size, over a hand-answered service.
    struct Widget {
        // Kept beside the service so that a test can answer its requests and read the commands it
        // recorded.
        FakeNowPlayingProvider *provider = new FakeNowPlayingProvider;
        // Declared before the view and so destroyed after it: the QML items that refer to the
        // service are gone before the service is.
        std::unique_ptr<NowPlayingService> service;
        QQuickView view;

        Widget()
        {
            NowPlayingService::Options options;
            // One hour each, far longer than a test runs, so polling and start-up retries add no
            // requests between those a test makes itself.
            options.pollIntervalMs = 3'600'000;
            options.startupRetryMs = 3'600'000;
            service = std::make_unique<NowPlayingService>(provider, nullptr, options);
            // The module's files lie under qrc:/Brimlet/NowPlaying, so an import by module name
            // resolves from the resource root.
            view.engine()->addImportPath(QStringLiteral("qrc:/"));
            view.setColor(Qt::black);
            // Has to come before setSource(), which creates the root object with these values. Set
            // later, they would miss the first evaluation of the bindings.
            view.setInitialProperties(
                {{QStringLiteral("mediaService"), QVariant::fromValue<QObject *>(service.get())}});
            // The root item follows the window, so the 260 by 80 below is the size the widget lays
            // itself out in.
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(260, 80);
            view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml")));
            view.show();
        }
        // Tests check this first, since item() goes through the root object. A resource URL loads
        // synchronously, so the status is final once the constructor returns.
        bool ok() const { return view.status() == QQuickView::Ready && view.rootObject(); }
        // The refresh comes first so that a request is waiting when the provider replies. The view
        // may still be fading to the new content on return, hence the polling in the tests.
        void answer(const NowPlayingInfo &info)
        {
            service->refresh();
            provider->answerAll(info);
        }
        // The one live item with this name once transitions have settled.
        QQuickItem *item(const char *name)
        {
            QQuickItem *found = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    // During a change of face the old and the new item can both carry the name.
                    // Zero or two matches keep the wait going; if there is not exactly one within
                    // 3 seconds the result is null.
                    const auto all = view.rootObject()->findChildren<QQuickItem *>(QLatin1String(name));
                    found = all.size() == 1 ? all.first() : nullptr;
                    return found != nullptr;
                },
                3000);
            return found;
        }
        // Searches the button's children for the first one that has a text and returns it, which
        // is the symbol drawn on the button. A missing button or one without text gives an empty
        // string.
        QString glyphOf(const char *button)
        {
            QQuickItem *b = item(button);
            const auto texts = b ? b->findChildren<QQuickItem *>() : QList<QQuickItem *>();
            for (QQuickItem *t : texts) {
                // An item without such a property yields an invalid QVariant, so plain rectangles
                // and mouse areas are passed over without naming their types.
                if (t->property("text").isValid())
                    return t->property("text").toString();
            }
            return {};
        }
        void click(const char *name)
        {
            QQuickItem *b = item(name);
            QVERIFY(b);
            // 13 is half of the 26-point button width that rowArrangement expects for wide
            // content. The point is mapped from the button to the scene, because the click is sent
            // to the window.
            QTest::mouseClick(&view, Qt::LeftButton, {}, b->mapToScene(QPointF(13, 13)).toPoint());
        }
        void snapshot(const QString &name)
        {
            // SNAPSHOT_DIR is a string literal set by the build, joined to the slash below at
            // compile time. mkpath() also succeeds when the folder exists. No test in this class
            // compares the pictures.
            QDir().mkpath(QStringLiteral(SNAPSHOT_DIR));
            view.grabWindow().save(QStringLiteral(SNAPSHOT_DIR "/") + name + QStringLiteral(".png"));
        }
    };

private Q_SLOTS:
    // Qt Test runs the slots in this order, and one with a _data partner once per row of its
    // table.
    void formatsTime_data();
    void formatsTime();
    void progressArithmetic_data();
    void progressArithmetic();
    void redrawOnlyWhenAPixelMoves();
    void marqueePlan();
    void rowArrangement_data();
    void rowArrangement();
    void symbolsRenderAsOneGlyph_data();
    void symbolsRenderAsOneGlyph();

    void nothingPlaying();
    void trackWithButtons();
    void progressEdgeCases();
    void longTitleScrolls();
    void marqueeMeasuresAgainAsItGrows();
    void artworkReplacesPlaceholder();
    void artworkIsScaledOncePerSize();
    void playPauseReachesTheFakePlayer();
    void serviceHandedInAfterLoading();
};

// Times are cut to whole seconds, not rounded, and written as minutes and seconds. Negative and
// non-finite values read as zero.
void TestPlayerViews::formatsTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("negative") << -3.0 << QStringLiteral("0:00");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
    QTest::newRow("fraction dropped") << 59.9 << QStringLiteral("0:59");
    QTest::newRow("61") << 61.0 << QStringLiteral("1:01");
    // Minutes run past 59 instead of turning into hours: 3725 = 62 * 60 + 5.
    QTest::newRow("no hours") << 3725.0 << QStringLiteral("62:05");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0:00");
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0:00");
    // The value is capped before it becomes an integer: 150000000000000 minutes are 9e15 seconds,
    // just below 2^53, up to which a double holds every whole number. Converting 1e300 itself to a
    // 64-bit integer would be undefined.
    QTest::newRow("huge") << 1e300 << QStringLiteral("150000000000000:00");
}

void TestPlayerViews::formatsTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(MediaProgress::formatTime(seconds), text);
}

// While playing, the time since the fetch is added to the position that was fetched; while paused
// it is ignored.
void TestPlayerViews::progressArithmetic_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("elapsedAtFetch");
    QTest::addColumn<double>("sinceFetchMs");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("fraction");
    QTest::newRow("playing runs on") << true << 100.0 << 10.0 << 5000.0 << 15.0 << 0.15;
    // 98 + 5 = 103 seconds is held at the duration of 100.
    QTest::newRow("playing stops at the end") << true << 100.0 << 98.0 << 5000.0 << 100.0 << 1.0;
    QTest::newRow("paused stays") << false << 100.0 << 10.0 << 5000.0 << 10.0 << 0.1;
    // A paused position is not cut to the duration: 300 of 200 seconds stays 300, and only the
    // fraction is held at 1.
    QTest::newRow("paused past the end") << false << 200.0 << 300.0 << 0.0 << 300.0 << 1.0;
    QTest::newRow("no duration") << false << 0.0 << 10.0 << 0.0 << 10.0 << 0.0;
    // Playing with an unusable duration gives zero for both values, so no NaN gets through to the
    // bar.
    QTest::newRow("NaN duration") << true << std::numeric_limits<double>::quiet_NaN() << 10.0 << 0.0 << 0.0 << 0.0;
    // 10 - 20 = -10: the position is not held at zero here. The fraction is, and formatTime writes
    // negative values as 0:00.
    QTest::newRow("clock behind the fetch") << true << 100.0 << 10.0 << -20000.0 << -10.0 << 0.0;
}

void TestPlayerViews::progressArithmetic()
{
    QFETCH(bool, playing);
    QFETCH(double, duration);
    QFETCH(double, elapsedAtFetch);
    QFETCH(double, sinceFetchMs);
    QFETCH(double, elapsed);
    QFETCH(double, fraction);
    // A large base time, of which only the distance to the second time may matter. Doubles of this
    // size still resolve far less than a millisecond.
    const double fetch = 1.7e12;
    const double e = MediaProgress::elapsed(playing, duration, elapsedAtFetch, fetch, fetch + sinceFetchMs);
    QCOMPARE(e, elapsed);
    // Takes the position just computed, not the one from the table, so each row checks the two
    // steps as a chain.
    QCOMPARE(MediaProgress::fillFraction(duration, e), fraction);
}

// The interval is the time the fill needs for one pixel, held between 16 and 1000 ms. 200 s over
// 150 pixels is 1333 ms and becomes 1000, 30 s gives 200 ms, and 1 s over 800 pixels is 1.25 ms
// and becomes 16.
void TestPlayerViews::redrawOnlyWhenAPixelMoves()
{
    // A 3:20 track on a 150-pixel bar moves a pixel every 1.33 s: the labels'
    // one-second step sets the pace.
    QCOMPARE(MediaProgress::redrawIntervalMs(200, 150), 1000);
    QCOMPARE(MediaProgress::redrawIntervalMs(30, 150), 200);
    // A short clip on a wide bar: every frame, never faster.
    QCOMPARE(MediaProgress::redrawIntervalMs(1, 800), 16);
    // A duration or a width that gives no pixel pace falls back to the one-second step, instead of
    // dividing by zero or turning NaN into an integer.
    for (double bad : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        QCOMPARE(MediaProgress::redrawIntervalMs(bad, 150), 1000);
    QCOMPARE(MediaProgress::redrawIntervalMs(100, 0), 1000);
}

// Content widths: inside the 8-point margins of zones of the default
// profiles (153.6), of weight 3 among ones (329.1), of weight 0.3 (53.6)
// and of the narrowest possible zone.
void TestPlayerViews::rowArrangement_data()
{
    QTest::addColumn<double>("contentWidth");
    QTest::addColumn<bool>("ownLine");
    QTest::addColumn<double>("art");
    QTest::addColumn<double>("button");
    QTest::newRow("wide zone") << 313.1 << false << 44.0 << 26.0;
    // The limit belongs to the wide form: at 186.0 the texts sit beside a 44-point cover, at 185.9
    // they move to their own line and the cover shrinks to 26.
    QTest::newRow("just room beside the cover") << 186.0 << false << 44.0 << 26.0;
    QTest::newRow("just too narrow") << 185.9 << true << 26.0 << 26.0;
    QTest::newRow("default zone") << 137.6 << true << 26.0 << 26.0;
    QTest::newRow("room for the small cover") << 112.0 << true << 26.0 << 26.0;
    // The three buttons keep their full 26 points, 78 together, and the cover is what gives way.
    QTest::newRow("no room for a cover") << 100.0 << true << 0.0 << 26.0;
    // Narrower than 78 points, the three buttons share what there is: 37.6 / 3 is about 12.5 each.
    QTest::newRow("weight 0.3") << 37.6 << true << 0.0 << 37.6 / 3;
    QTest::newRow("nothing") << 0.0 << true << 0.0 << 0.0;
    // Treated like no width at all, so NaN does not reach the layout.
    QTest::newRow("NaN") << qQNaN() << true << 0.0 << 0.0;
}

void TestPlayerViews::rowArrangement()
{
    QFETCH(double, contentWidth);
    QFETCH(bool, ownLine);
    QFETCH(double, art);
    QFETCH(double, button);
    QCOMPARE(MediaProgress::textsOnOwnLine(contentWidth), ownLine);
    QCOMPARE(MediaProgress::artSize(contentWidth), art);
    QCOMPARE(MediaProgress::buttonWidth(contentWidth), button);
}

// A text scrolls when it is more than 2 points wider than its column, so 102 in 100 stands still
// and 102.5 moves. A column without a positive width does not scroll, however long the text. One
// pass covers the text and a 16-point gap: 200 + 16 = 216.
void TestPlayerViews::marqueePlan()
{
    QVERIFY(!MediaProgress::marqueeScrolls(101, 100));
    QVERIFY(!MediaProgress::marqueeScrolls(102, 100));
    QVERIFY(MediaProgress::marqueeScrolls(102.5, 100));
    QVERIFY(MediaProgress::marqueeScrolls(200, 100));
    QVERIFY(!MediaProgress::marqueeScrolls(200, 0));
    QVERIFY(!MediaProgress::marqueeScrolls(200, -4));
    QCOMPARE(MediaProgress::marqueeDistance(200), 216.0);
    QCOMPARE(MediaProgress::marqueeDurationMs(200), 6000);
}

void TestPlayerViews::symbolsRenderAsOneGlyph_data()
{
    QTest::addColumn<QString>("symbol");
    // One row per symbol, so a failure names the glyph that the font lacks or splits.
    for (const char *name : {"backward.fill", "play.fill", "pause.fill", "forward.fill", "music.note"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPlayerViews::symbolsRenderAsOneGlyph()
{
    QFETCH(QString, symbol);
    QVERIFY(symbolRendersAsOneGlyph(symbol));
}

// The provider is not answered here, so this is what the view shows before it has heard of a
// player.
void TestPlayerViews::nothingPlaying()
{
    Widget w;
    QVERIFY2(w.ok(), qPrintable(w.view.errors().isEmpty() ? QString() : w.view.errors().first().toString()));
    QQuickItem *title = w.item("titleText");
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("Nothing Playing"));
    QVERIFY(!w.item("artistText")->isVisible());
    QVERIFY(!w.item("progressBar")->isVisible());
    // The buttons stay in place without a track; only the artist line and the progress bar go.
    QVERIFY(w.item("previousButton") && w.item("playPauseButton") && w.item("nextButton"));
    QCOMPARE(w.glyphOf("playPauseButton"), Symbols::glyph(QStringLiteral("play.fill")));
    QVERIFY(w.item("artPlaceholder")->isVisible());
    w.snapshot(QStringLiteral("media-nothing-playing"));
}

void TestPlayerViews::trackWithButtons()
{
    Widget w;
    QVERIFY(w.ok());
    // The 1.0 leads to the pause glyph below and the 0.0 further down to the play glyph. 200
    // seconds read as 3:20.
    w.answer(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 1.0, 200, 10));
    QTRY_COMPARE(w.item("titleText")->property("text").toString(), QStringLiteral("Song"));
    QQuickItem *artist = w.item("artistText");
    QVERIFY(artist->isVisible());
    QCOMPARE(artist->property("text").toString(), QStringLiteral("Band"));
    // The bar fades in, so full opacity also means the transition is over before the picture is
    // taken.
    QTRY_COMPARE(w.item("progressBar")->opacity(), 1.0);
    QCOMPARE(w.item("progressBar")->property("durationText").toString(), QStringLiteral("3:20"));
    QCOMPARE(w.glyphOf("playPauseButton"), Symbols::glyph(QStringLiteral("pause.fill")));
    QCOMPARE(w.glyphOf("previousButton"), Symbols::glyph(QStringLiteral("backward.fill")));
    QCOMPARE(w.glyphOf("nextButton"), Symbols::glyph(QStringLiteral("forward.fill")));
    w.snapshot(QStringLiteral("media-playing"));

    w.click("playPauseButton");
    w.click("previousButton");
    w.click("nextButton");
    // In the order of the clicks: 2 for play/pause, 5 for previous, 4 for next. Comparing the
    // whole list also catches a click that sends two commands.
    QCOMPARE(w.provider->commands, (QList<quint32>{2, 5, 4}));

    // Paused: the middle button offers play again.
    w.answer(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0, 200, 10));
    QTRY_COMPARE(w.glyphOf("playPauseButton"), Symbols::glyph(QStringLiteral("play.fill")));
}

void TestPlayerViews::progressEdgeCases()
{
    Widget w;
    QVERIFY(w.ok());
    // Paused beyond the end: a full bar and a label past the duration.
    w.answer(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 0.0, 200, 300));
    // The pointer is used again after the second answer: the bar stays the same item while its
    // values change.
    QQuickItem *bar = w.item("progressBar");
    QTRY_COMPARE(bar->property("fraction").toDouble(), 1.0);
    QCOMPARE(bar->property("elapsedText").toString(), QStringLiteral("5:00"));
    QCOMPARE(bar->property("durationText").toString(), QStringLiteral("3:20"));
    QTRY_VERIFY(w.item("progressLabels")->isVisible());

    // No duration: an empty bar without labels.
    w.answer(trackInfo(QStringLiteral("Song"), QStringLiteral("Band"), 1.0, 0, 30));
    QTRY_COMPARE(bar->property("fraction").toDouble(), 0.0);
    QCOMPARE(w.item("progressFill")->width(), 0.0);
    QVERIFY(!w.item("progressLabels")->isVisible());
}

void TestPlayerViews::longTitleScrolls()
{
    Widget w;
    QVERIFY(w.ok());
    const QString longTitle = QStringLiteral("A title far too long to fit into one zone of the panel, so it scrolls");
    // Started before the answer, so the time that the polling below uses up counts towards the
    // pause before the first pass.
    QElapsedTimer sinceAnswer;
    sinceAnswer.start();
    w.answer(trackInfo(longTitle, QStringLiteral("Band")));
    QTRY_COMPARE(w.item("titleText")->property("text").toString(), longTitle);
    QQuickItem *title = w.item("titleText");
    // The same 2-point tolerance as in marqueeScrolls().
    QVERIFY(title->property("textWidth").toDouble() > title->width() + 2);
    QVERIFY(!w.item("artistText")->property("scrolling").toBool()); // "Band" fits
    // 0.1 s to settle and 1.2 s before the first pass.
    QTest::qWait(std::max<qint64>(0, 1100 - sinceAnswer.elapsed()));
    // At 1.1 s the text is still inside the 1.3 s of settling and pause, so it has to stand at the
    // start. Scrolling to the left makes the offset negative.
    QCOMPARE(title->property("offset").toDouble(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(title->property("offset").toDouble() < -5, 3000);
    w.snapshot(QStringLiteral("media-long-title"));

    // A new text starts over from the left.
    title->setProperty("text", QStringLiteral("Short"));
    // Read without returning to the event loop: the reset has to happen together with the change
    // of text.
    QCOMPARE(title->property("offset").toDouble(), 0.0);
    // Longer than the 0.1 s of settling, after which the short text has been measured and found to
    // fit.
    QTest::qWait(300);
    QVERIFY(!title->property("scrolling").toBool());
}

// A title column that gets its room only once the panel has grown past the
// zone's fixed parts: under a point wide when the text is first measured.
void TestPlayerViews::marqueeMeasuresAgainAsItGrows()
{
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{QStringLiteral("text"), QStringLiteral("A title far too long for its column")},
                               {QStringLiteral("width"), 0.0}});
    view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/NowPlaying/MarqueeText.qml")));
    // The resize mode stays at its default, unlike in Widget, so the root item keeps the width
    // that the loop below gives it instead of taking the window's.
    view.resize(200, 20);
    view.show();
    QQuickItem *m = view.rootObject();
    QVERIFY(m);
    QElapsedTimer clock;
    clock.start();
    // The width stays 0 for 150 ms, longer than the text takes to settle, then grows evenly to 120
    // within 130 ms. At 215 ms, for example, it is (215 - 150) / 130 = 0.5 of 120, which is 60.
    while (clock.elapsed() < 280) {
        m->setWidth(std::clamp((clock.elapsed() - 150) / 130.0, 0.0, 1.0) * 120);
        QTest::qWait(16);
    }
    // The last turn of the loop may fall short of the full width, so it is set once more.
    m->setWidth(120);
    QTRY_VERIFY_WITH_TIMEOUT(m->property("offset").toDouble() < -5, 3000);

    // Widened until the text fits, it stands still at the start.
    m->setWidth(m->property("textWidth").toDouble() + 10);
    QTest::qWait(200);
    QVERIFY(!m->property("scrolling").toBool());
    QCOMPARE(m->property("offset").toDouble(), 0.0);
}

void TestPlayerViews::artworkReplacesPlaceholder()
{
    Widget w;
    QVERIFY(w.ok());
    QQuickItem *art = w.item("albumArt");
    // 44 is the cover size for wide content, and the placeholder symbol takes 38 percent of it,
    // 16.72.
    QCOMPARE(art->width(), 44.0);
    QCOMPARE(art->property("placeholderSize").toDouble(), 44 * 0.38);
    NowPlayingInfo info = trackInfo(QStringLiteral("Song"));
    // Goes through the decoder, so the test covers the way from encoded bytes to the shown image.
    info.artwork = NowPlayingArtwork::decode(coverBytes());
    w.answer(info);
    QTRY_VERIFY(w.item("artworkImage") && w.item("artworkImage")->property("hasImage").toBool());
    QTRY_COMPARE(w.item("artPlaceholder")->opacity(), 0.0);
    w.snapshot(QStringLiteral("media-artwork"));
}

void TestPlayerViews::artworkIsScaledOncePerSize()
{
    Widget w;
    QVERIFY(w.ok());
    // The provider hands in one decoded image, answer after answer.
    QImage cover(600, 600, QImage::Format_RGB32);
    cover.fill(QColor(200, 80, 40));
    NowPlayingInfo info = trackInfo(QStringLiteral("Song"));
    info.artwork = cover;
    w.answer(info);
    // Once the old face has faded out, the cover shows in the middle of the square.
    QTRY_VERIFY(w.item("artworkImage") && w.item("artworkImage")->property("hasImage").toBool());
    // 22 is half of the 44-point cover, so the point lies in its centre, away from the edges.
    const QPoint middle = w.item("artworkImage")->mapToScene(QPointF(22, 22)).toPoint();
    QTRY_COMPARE(w.view.grabWindow().pixelColor(middle), QColor(200, 80, 40));
    // Becomes null if the item is destroyed. The check after the loop thus shows that repeated
    // answers kept the item, and its count was not restarted by a new one.
    QPointer<QQuickItem> image = w.item("artworkImage");
    QCOMPARE(image->property("scaleCount").toInt(), 1);
    // The window is drawn after each answer, so that a second scaling done while drawing would
    // show up in the count.
    for (int i = 0; i < 5; ++i) {
        w.answer(info);
        (void)w.view.grabWindow();
    }
    QVERIFY(image);
    QCOMPARE(image->property("scaleCount").toInt(), 1);

    // A new size is a new scaling, once.
    w.item("albumArt")->setProperty("size", 60);
    (void)w.view.grabWindow();
    (void)w.view.grabWindow();
    // Two drawings at the new size add one scaling, from 1 to 2.
    QCOMPARE(image->property("scaleCount").toInt(), 2);
}

void TestPlayerViews::playPauseReachesTheFakePlayer()
{
    // A bus of its own keeps players running in the user's session out of the test.
    PrivateBus bus;
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.fake");
    QVERIFY(bus.startService(QStringLiteral(FAKE_MPRIS_PLAYER),
                             {QStringLiteral("--name"), name, QStringLiteral("--status"), QStringLiteral("Playing"),
                              QStringLiteral("--title"), QStringLiteral("Song"), QStringLiteral("--artist"),
                              QStringLiteral("Band")},
                             name));
    NowPlayingService service(new MprisNowPlayingProvider(bus.connection(), nullptr), nullptr);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setInitialProperties({{QStringLiteral("mediaService"), QVariant::fromValue<QObject *>(&service)}});
    view.resize(260, 80);
    view.setSource(QUrl(QStringLiteral("qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml")));
    view.show();
    // Waits until the provider has found the player and read its track; a click before that would
    // have no player to go to.
    QTRY_COMPARE(service.title(), QStringLiteral("Song"));
    QQuickItem *button = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("playPauseButton"));
    QVERIFY(button);
    QTest::mouseClick(&view, Qt::LeftButton, {}, button->mapToScene(QPointF(13, 13)).toPoint());
    // The fake player's own interface, which lists the commands it has received over the bus.
    QDBusInterface player(name, QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("io.brimlet.FakeMprisPlayer"),
                          bus.connection());
    QTRY_COMPARE(QDBusReply<QStringList>(player.call(QStringLiteral("Commands"))).value(),
                 QStringList{QStringLiteral("PlayPause")});
    // The way back: the player's new state has to reach the service as well.
    QTRY_VERIFY(!service.isPlaying());
}

void TestPlayerViews::serviceHandedInAfterLoading()
{
    // The way a zone loads a widget: by URL, then the services by name.
    auto *provider = new FakeNowPlayingProvider;
    NowPlayingService::Options options;
    options.pollIntervalMs = 3'600'000;
    options.startupRetryMs = 3'600'000;
    NowPlayingService service(provider, nullptr, options);
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    // These go to the root of Zone.qml, not to the media view, which does not exist yet when they
    // are set.
    view.setInitialProperties({{QStringLiteral("svc"), QVariant::fromValue<QObject *>(&service)}});
    QTemporaryDir dir;
    const QString zone = dir.filePath(QStringLiteral("Zone.qml"));
    QFile file(zone);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The loader creates the view first and assigns its `media` afterwards, while Widget passes
    // `mediaService` at creation. The view has to cope with a time without a service.
    file.write("import QtQuick\n"
               "Item { width: 260; height: 80; property QtObject svc\n"
               "  Loader { anchors.fill: parent; source: 'qrc:/Brimlet/NowPlaying/NowPlayingMediaView.qml'\n"
               "           onLoaded: item.media = svc } }\n");
    // Writes out the buffered text before the engine opens the file.
    file.close();
    view.setSource(QUrl::fromLocalFile(zone));
    QVERIFY2(view.status() == QQuickView::Ready,
             qPrintable(view.errors().isEmpty() ? QString() : view.errors().first().toString()));
    view.show();
    QCOMPARE(provider->requests, 2); // the service's own first request, then the widget's
    provider->answerAll(trackInfo(QStringLiteral("Song")));
    // Gives an empty string while there is not exactly one title, as during a fade, so the polling
    // below goes on.
    const auto shownTitle = [&view] {
        const auto titles = view.rootObject()->findChildren<QQuickItem *>(QStringLiteral("titleText"));
        return titles.size() == 1 ? titles.first()->property("text").toString() : QString();
    };
    QTRY_COMPARE(shownTitle(), QStringLiteral("Song"));
}

QTEST_MAIN(TestPlayerViews)
#include "tst_playerviews.moc"
