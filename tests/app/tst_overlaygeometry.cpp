// The overlay's arithmetic: window rectangles, zone widths, the outline and
// the drop row's tiles and hit test.
#include "BottomRoundedPath.h"
#include "DropRowGeometry.h"
#include "OverlayGeometry.h"
#include "UriList.h"
#include "ZoneLayout.h"

#include <QPainter>
#include <QTest>

#include <cmath>
#include <limits>

using Weights = ZoneLayout::Weights;
// Makes the alias storable in a QVariant, which addColumn<Weights> and QFETCH need to carry a
// whole set of zone weights through one table column.
Q_DECLARE_METATYPE(Weights)

class TestOverlayGeometry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs the slots by name: windowRects_data fills the table, then windowRects runs
    // once per row. Slots without a _data partner run once.
    void windowRects_data();
    void windowRects();
    void zoneWidths_data();
    void zoneWidths();
    void outlinePath();
    void outlinePieces_data();
    void outlinePieces();
    void dropHitTest_data();
    void dropHitTest();
    void dropRowTilesMatchHitTest();
    void localFileUrls_data();
    void localFileUrls();
    void uriListParsing();
};

// Both rectangles hang from the screen's top edge and are centred across it. For the first row the
// collapsed x is (1512 - 200) / 2 = 656 and the expanded x is (1512 - 800) / 2 = 356. The expanded
// height is 90 plus the padding, here 110.
void TestOverlayGeometry::windowRects_data()
{
    QTest::addColumn<QRectF>("screen");
    QTest::addColumn<double>("padding");
    QTest::addColumn<QRectF>("collapsed");
    QTest::addColumn<QRectF>("expanded");
    // 1512 × 982 at the origin: bottom-left coordinates give collapsed y 946
    // and expanded y 872, that is the top edge in Qt's coordinates.
    QTest::newRow("1512x982") << QRectF(0, 0, 1512, 982) << 20.0 << QRectF(656, 0, 200, 36) << QRectF(356, 0, 800, 110);
    // The screen's own left edge has to be added: 1512 + (1920 - 200) / 2 = 2372 and 1512 + (1920
    // - 800) / 2 = 2072.
    QTest::newRow("second screen right") << QRectF(1512, 0, 1920, 1080) << 20.0 << QRectF(2372, 0, 200, 36)
                                         << QRectF(2072, 0, 800, 110);
    // The top edge lies at y 982 here, so both rectangles must start there and not at 0. Without
    // padding the expanded height is the bare 90.
    QTest::newRow("screen below, padding 0")
        << QRectF(0, 982, 1512, 982) << 0.0 << QRectF(656, 982, 200, 36) << QRectF(356, 982, 800, 90);
}

void TestOverlayGeometry::windowRects()
{
    QFETCH(QRectF, screen);
    QFETCH(double, padding);
    QFETCH(QRectF, collapsed);
    QFETCH(QRectF, expanded);
    QCOMPARE(OverlayGeometry::collapsedRect(screen, 200, 36), collapsed);
    QCOMPARE(OverlayGeometry::expandedRect(screen, padding), expanded);
    // The same rectangles, back in bottom-left coordinates of a main screen
    // of the first row's height.
    if (screen.top() == 0) {
        // QRectF's bottom is y plus height, without QRect's offset of one, so collapsed.bottom()
        // is exactly 36 in these rows.
        QCOMPARE(screen.height() - collapsed.bottom() - screen.top(), screen.height() - 36);
    }
}

// Of 800 points, 28 go to the insets and 4 to the dividers, which leaves 768 to share by weight.
// Five equal weights give 768 / 5 = 153.6 each.
void TestOverlayGeometry::zoneWidths_data()
{
    // Neither value can be shared out: a NaN spoils the sum of the weights, and an infinite weight
    // divided by an infinite sum is NaN again.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<double>("width");
    QTest::addColumn<Weights>("weights");
    QTest::addColumn<Weights>("expected");
    QTest::newRow("all 1") << 800.0 << Weights{1, 1, 1, 1, 1} << Weights{153.6, 153.6, 153.6, 153.6, 153.6};
    // The 0.1 counts as 0.3, so the sum is 5.3 and one unit is 768 / 5.3 = 144.91. The first zone
    // gets twice that, the last 0.3 of it, 43.47.
    QTest::newRow("2,1,1,1,0.1") << 800.0 << Weights{2, 1, 1, 1, 0.1} << Weights{289.81, 144.91, 144.91, 144.91, 43.47};
    QTest::newRow("five 0.2 are equal") << 800.0 << Weights{0.2, 0.2, 0.2, 0.2, 0.2}
                                        << Weights{153.6, 153.6, 153.6, 153.6, 153.6};
    QTest::newRow("0, -1, NaN, inf count as 0.3")
        << 800.0 << Weights{0, -1, nan, inf, 0.3} << Weights{153.6, 153.6, 153.6, 153.6, 153.6};
    // The 0 counts as 0.3 and the sum becomes 4.3: 768 / 4.3 = 178.60 for a weight of 1, and 53.58
    // for the raised one.
    QTest::newRow("one 0 among 1s") << 800.0 << Weights{1, 1, 0, 1, 1}
                                    << Weights{178.60, 178.60, 53.58, 178.60, 178.60};
}

void TestOverlayGeometry::zoneWidths()
{
    QFETCH(double, width);
    QFETCH(Weights, weights);
    QFETCH(Weights, expected);
    const Weights got = ZoneLayout::widths(width, weights);
    double sum = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The table holds widths rounded to two decimals, hence the tolerance of 0.01. The sum
        // below is held to 1e-9, because rounding in the table does not enter it.
        QVERIFY2(std::abs(got[i] - expected[i]) < 0.01,
                 qPrintable(QStringLiteral("zone %1: %2, expected %3").arg(i).arg(got[i]).arg(expected[i])));
        sum += got[i];
    }
    // Zones, four 1-point dividers and two 14-point insets fill the row.
    QVERIFY(std::abs(sum + 4 + 28 - width) < 1e-9);
    // The stored weights stay what they were.
    const Weights eff = ZoneLayout::effectiveWeights(weights);
    // The floor holds for the rows with 0, -1, NaN and infinity too; isfinite is asked as well
    // because infinity alone would pass the comparison with 0.3.
    for (double w : eff)
        QVERIFY(std::isfinite(w) && w >= 0.3);
}

void TestOverlayGeometry::outlinePath()
{
    // Radius 0: a plain rectangle.
    const QPainterPath square = bottomRoundedPath(QRectF(0, 0, 200, 36), 0);
    QCOMPARE(square.boundingRect(), QRectF(0, 0, 200, 36));
    // Half a point inside each bottom corner, where even a small rounding would leave the point
    // outside.
    QVERIFY(square.contains(QPointF(0.5, 35.5)));
    QVERIFY(square.contains(QPointF(199.5, 35.5)));

    // Radius 12 in 800 × 110: move, line, line, quad, line, quad, close.
    const QPainterPath p = bottomRoundedPath(QRectF(0, 0, 800, 110), 12);
    struct Expect {
        QPainterPath::ElementType type;
        double x, y;
    };
    // The right corner runs from (800, 98) to (788, 110) with the quadratic control point (800,
    // 110). Two thirds of the way gives 98 + 8 = 106 and 788 + 8 = 796. Each curve takes three
    // elements: one CurveToElement for the first control point and two data elements for the
    // second one and the end.
    const QList<Expect> elements{
        {QPainterPath::MoveToElement, 0, 0},          {QPainterPath::LineToElement, 800, 0},
        {QPainterPath::LineToElement, 800, 98},       {QPainterPath::CurveToElement, 800, 106},
        {QPainterPath::CurveToDataElement, 796, 110}, {QPainterPath::CurveToDataElement, 788, 110},
        {QPainterPath::LineToElement, 12, 110},       {QPainterPath::CurveToElement, 4, 110},
        {QPainterPath::CurveToDataElement, 0, 106},   {QPainterPath::CurveToDataElement, 0, 98},
        {QPainterPath::LineToElement, 0, 0},
    };
    // Qt stores a quadratic curve as the equivalent cubic: control points at
    // two thirds of the way to the quadratic control point (800, 110) and (0, 110).
    QCOMPARE(p.elementCount(), elements.size());
    // The count was compared first, so the index is valid for both the list and the path.
    for (int i = 0; i < elements.size(); ++i) {
        const QPainterPath::Element e = p.elementAt(i);
        QCOMPARE(e.type, elements[i].type);
        QVERIFY2(std::abs(e.x - elements[i].x) < 1e-9 && std::abs(e.y - elements[i].y) < 1e-9,
                 qPrintable(QStringLiteral("element %1 at (%2, %3)").arg(i).arg(e.x).arg(e.y)));
    }
    // Halfway along, the left curve passes through (3, 107), so (1, 109) lies between the curve
    // and the cut-off corner.
    QVERIFY(!p.contains(QPointF(1, 109))); // outside the rounded corner
    QVERIFY(p.contains(QPointF(1, 1))); // the top stays square
    QVERIFY(p.contains(QPointF(799, 1)));
}

// The cut column says whether bottomRoundedPieces can split the shape at all. The rows expect a
// split for whole sizes with a whole radius above 0, a width of at least two radii and a height of
// at least one.
void TestOverlayGeometry::outlinePieces_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("cut");
    QTest::newRow("panel") << QSizeF(800, 110) << 12.0 << true;
    QTest::newRow("strip") << QSizeF(200, 36) << 10.0 << true;
    QTest::newRow("mid-growth") << QSizeF(437, 71) << 12.0 << true;
    // The limit that still works: the width is exactly 2 × 12 and the height exactly 12, so the
    // corners meet with nothing between or above them.
    QTest::newRow("corners touch") << QSizeF(24, 12) << 12.0 << true;
    // One point less than the 24 that two corners need.
    QTest::newRow("corners overlap") << QSizeF(23, 36) << 12.0 << false;
    QTest::newRow("shorter than the radius") << QSizeF(200, 11) << 12.0 << false;
    QTest::newRow("fractional width") << QSizeF(200.5, 36) << 10.0 << false;
    QTest::newRow("fractional radius") << QSizeF(200, 36) << 7.5 << false;
    QTest::newRow("square corners") << QSizeF(200, 36) << 0.0 << false;
}

// The pieces, drawn as the scene graph draws them, give the pixels of the
// whole path filled at once, translucent colours included.
void TestOverlayGeometry::outlinePieces()
{
    QFETCH(QSizeF, size);
    QFETCH(double, radius);
    QFETCH(bool, cut);
    // The result is an optional; the rows with cut false end after the check that it is empty.
    const auto pieces = bottomRoundedPieces(size, radius);
    QCOMPARE(pieces.has_value(), cut);
    if (!pieces)
        return;
    // Only whole sizes get this far, since the row with the fractional width expects no pieces, so
    // toSize loses nothing.
    const QSize px = size.toSize();
    for (const QColor &color : {QColor(Qt::black), QColor(0, 0, 0, 217), QColor(200, 30, 90)}) {
        QImage expected(px, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter p(&expected);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(bottomRoundedPath(QRectF(QPointF(0, 0), size), radius), color);
        p.end();

        // The pieces must neither overlap nor leave a gap. With alpha 217 a doubly painted pixel
        // would come out denser than the reference, and a gap would stay transparent.
        QImage drawn(px, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter q(&drawn);
        q.fillRect(pieces->body, color);
        q.fillRect(pieces->bottom, color);
        // The corner images bring their own smooth edge, so this painter needs no antialiasing;
        // the rest are plain rectangles.
        q.drawImage(pieces->leftCorner, bottomRoundedCorner(int(radius), color, false));
        q.drawImage(pieces->rightCorner, bottomRoundedCorner(int(radius), color, true));
        q.end();

        for (int y = 0; y < px.height(); ++y) {
            for (int x = 0; x < px.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                // The largest difference over the four channels, so an error in one of them cannot
                // be averaged away.
                const int diff = std::max({std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                           std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                // One step is allowed for rounding, because the two ways of painting blend by
                // different routes.
                QVERIFY2(diff <= 1,
                         qPrintable(QStringLiteral("pixel (%1, %2) of %3: %4 against %5")
                                        .arg(x)
                                        .arg(y)
                                        .arg(color.name(QColor::HexArgb))
                                        .arg(b, 8, 16)
                                        .arg(a, 8, 16)));
            }
        }
    }
}

// For three tiles in 800 points the row keeps 10 at each side and 6 between tiles: (780 - 12) / 3
// = 256, so the tiles start at 10, 272 and 534. A gap belongs to the tile before it, which makes
// the step 262 and ends the last tile's reach at 10 + 3 × 262 = 796.
void TestOverlayGeometry::dropHitTest_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index"); // -1: none
    QTest::newRow("3: 100") << 3 << 100.0 << 0;
    QTest::newRow("3: 270 gap after first") << 3 << 270.0 << 0;
    QTest::newRow("3: 273") << 3 << 273.0 << 1;
    QTest::newRow("3: 600") << 3 << 600.0 << 2;
    // The left padding counts as part of the first tile.
    QTest::newRow("3: 5 left padding") << 3 << 5.0 << 0;
    QTest::newRow("3: 795") << 3 << 795.0 << 2;
    QTest::newRow("3: 796") << 3 << 796.0 << -1;
    QTest::newRow("3: 797") << 3 << 797.0 << -1;
    QTest::newRow("3: -300") << 3 << -300.0 << -1;
    QTest::newRow("1: 0") << 1 << 0.0 << 0;
    QTest::newRow("1: 400") << 1 << 400.0 << 0;
    QTest::newRow("1: 795") << 1 << 795.0 << 0;
    QTest::newRow("1: 796") << 1 << 796.0 << -1;
    QTest::newRow("0: 100") << 0 << 100.0 << -1;
    // Eleven tiles are 720 / 11 = 65.45 wide, the step is 71.45, and the reach again ends at 796.
    QTest::newRow("11: 799") << 11 << 799.0 << -1;
}

void TestOverlayGeometry::dropHitTest()
{
    QFETCH(int, count);
    QFETCH(double, x);
    QFETCH(int, index);
    const std::optional<int> got = DropRow::hitTest(x, count, 800);
    // An index is never negative, so -1 can stand for the empty optional in the table.
    QCOMPARE(got.value_or(-1), index);
}

void TestOverlayGeometry::dropRowTilesMatchHitTest()
{
    // The middle tile starts at 10 + 256 + 6 = 272.
    QCOMPARE(DropRow::tiles(3, 800).at(1), (DropRow::Tile{272.0, 256.0}));
    // Too narrow for its gaps (14 points leaves tiles and gaps cancelling out):
    // no tile, and no undefined conversion of NaN.
    QVERIFY(!DropRow::hitTest(10, 3, 14).has_value());
    // At 12 points the step of tile plus gap even turns negative: (12 - 20 - 12) / 3 + 6 = -0.67.
    // A plain division would then give a positive quotient for x 5.
    QVERIFY(!DropRow::hitTest(5, 3, 12).has_value());
    for (int n = 1; n <= 11; ++n) {
        const QList<DropRow::Tile> tiles = DropRow::tiles(n, 800);
        const double w = tiles.first().width;
        // Tiles and gaps together fill the 800 points less the two side paddings of 10.
        QVERIFY(std::abs(n * w + (n - 1) * 6 - 780) < 1e-9);
        for (int i = 0; i < n; ++i) {
            const double left = tiles.at(i).x;
            // The probes stay 0.01 inside each edge, so rounding of the tile positions cannot tip
            // them into a neighbour.
            QCOMPARE(DropRow::hitTest(left + 0.01, n, 800).value_or(-1), i);
            QCOMPARE(DropRow::hitTest(left + w - 0.01, n, 800).value_or(-1), i);
        }
    }
}

void TestOverlayGeometry::localFileUrls_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("local");
    QTest::newRow("file:///tmp/a") << QUrl(QStringLiteral("file:///tmp/a")) << true;
    QTest::newRow("localhost") << QUrl(QStringLiteral("file://localhost/tmp/a")) << true;
    QTest::newRow("other host") << QUrl(QStringLiteral("file://otherhost/tmp/a")) << false;
    QTest::newRow("https") << QUrl(QStringLiteral("https://example.org/a")) << false;
    QTest::newRow("relative") << QUrl(QStringLiteral("file:a")) << false;
    QTest::newRow("empty") << QUrl() << false;
    // Network paths however spelled, and paths that name nothing.
    QTest::newRow("four slashes") << QUrl(QStringLiteral("file:////evil/x")) << false;
    QTest::newRow("localhost, two slashes") << QUrl(QStringLiteral("file://localhost//srv/x")) << false;
    // Once decoded, %2F is a slash and the path begins with two, just like the spelling with four
    // slashes.
    QTest::newRow("escaped slash") << QUrl(QStringLiteral("file:///%2Fevil/x")) << false;
    QTest::newRow("only slashes") << QUrl(QStringLiteral("file:////")) << false;
    // A decoded NUL would end the path early for system calls that take C strings, which would
    // then name another file.
    QTest::newRow("NUL") << QUrl(QStringLiteral("file:///tmp/a%00b")) << false;
    // Only a doubled slash at the start of the path marks a network path; one further in is
    // harmless.
    QTest::newRow("slashes inside") << QUrl(QStringLiteral("file:///tmp//a")) << true;
}

void TestOverlayGeometry::localFileUrls()
{
    QFETCH(QUrl, url);
    QFETCH(bool, local);
    QCOMPARE(UriList::isLocalFile(url), local);
    // The list filter has to agree with the test on a single URL: it keeps the URL or returns an
    // empty list.
    QCOMPARE(UriList::localFiles({url}).size(), local ? 1 : 0);
}

void TestOverlayGeometry::uriListParsing()
{
    // Line ends are mixed on purpose, CRLF and bare LF, and a comment, an empty line and the
    // refused spellings of the table above stand between the two URLs that must survive.
    const QByteArray data = "# a comment\r\nfile:///tmp/a%20b.txt\r\nhttp://example.org/x\r\n"
                            "file://localhost/tmp/c\r\nfile://evil/etc/passwd\r\nfile:////evil/x\r\n"
                            "file://localhost//srv/x\nfile:///%2Fevil/x\nfile:////\r\n\r\n";
    const QList<QUrl> files = UriList::parseLocalFiles(data);
    QCOMPARE(files.size(), 2);
    // The %20 comes back as a space, and the order of the input is kept.
    QCOMPARE(files[0].toLocalFile(), QStringLiteral("/tmp/a b.txt"));
    QCOMPARE(files[1].toLocalFile(), QStringLiteral("/tmp/c"));
    QVERIFY(UriList::parseLocalFiles("just text").isEmpty());
}

// Runs with a QCoreApplication only: painting into a QImage needs no window system, as long as no
// text is drawn.
QTEST_GUILESS_MAIN(TestOverlayGeometry)
#include "tst_overlaygeometry.moc"
