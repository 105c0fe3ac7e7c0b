// The drag the windows share: each transition's resulting state and the
// change signals it sends, in order.
#include "DragSession.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Steps as values let a table row carry a whole sequence of calls on the session.
enum class Step { Begin, BeginEmpty, HoverZip, HoverNone, End, EndWithoutFiles };

const QList<QUrl> kFiles{QUrl::fromLocalFile(QStringLiteral("/tmp/a")), QUrl::fromLocalFile(QStringLiteral("/tmp/b"))};

void apply(DragSession &s, Step step)
{
    switch (step) {
    case Step::Begin:
        s.begin(kFiles);
        break;
    case Step::BeginEmpty:
        s.begin({});
        break;
    case Step::HoverZip:
        s.hover(DropActionID::Zip);
        break;
    case Step::HoverNone:
        s.hover(std::nullopt);
        break;
    case Step::End:
        s.end();
        break;
    case Step::EndWithoutFiles:
        s.endWithoutFiles();
        break;
    }
}
} // namespace

// QTest keeps row values as meta types, so addColumn and QFETCH need this declaration. It has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestDragSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<bool>("dragging");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("hovered");
        // What the last step sent.
        QTest::addColumn<QStringList>("sends");

        // The order in which ending a drag reports: the flag goes first, whereas begin sends the
        // files first so that they are in place when the flag changes.
        const QStringList all{QStringLiteral("dragging"), QStringLiteral("files"), QStringLiteral("hovered")};
        QTest::newRow("begin: files, then the flag")
            << QList{Step::Begin} << true << 2 << QString() << QStringList{u"files"_s, u"dragging"_s};
        QTest::newRow("hover a tile") << QList{Step::Begin, Step::HoverZip} << true << 2 << u"zip"_s
                                      << QStringList{u"hovered"_s};
        QTest::newRow("hover off the tiles") << QList{Step::Begin, Step::HoverZip, Step::HoverNone} << true << 2
                                             << QString() << QStringList{u"hovered"_s};
        QTest::newRow("end clears all three")
            << QList{Step::Begin, Step::HoverZip, Step::End} << false << 0 << QString() << all;
        // No check for an unchanged state here: ending an idle session sends the same three
        // signals.
        QTest::newRow("end when idle still notifies") << QList{Step::End} << false << 0 << QString() << all;
        // The file count is 0 because the drag began empty; this ending sends no signal for the
        // list.
        QTest::newRow("a drop without files leaves the list")
            << QList{Step::BeginEmpty, Step::HoverZip, Step::EndWithoutFiles} << false << 0 << QString()
            << QStringList{u"dragging"_s, u"hovered"_s};
        QTest::newRow("a new drag after one ended") << QList{Step::Begin, Step::End, Step::Begin} << true << 2
                                                    << QString() << QStringList{u"files"_s, u"dragging"_s};
    }

    void transitions()
    {
        QFETCH(QList<Step>, steps);
        QFETCH(bool, dragging);
        QFETCH(int, files);
        QFETCH(QString, hovered);
        QFETCH(QStringList, sends);

        DragSession s;
        QStringList sent;
        // The receiver lives in the same thread, so each lambda runs inside the call that emits.
        // The order in the list is the order of emission, and no event loop is needed.
        connect(&s, &DragSession::isDraggingChanged, this, [&] { sent << QStringLiteral("dragging"); });
        connect(&s, &DragSession::draggedFilesChanged, this, [&] { sent << QStringLiteral("files"); });
        connect(&s, &DragSession::hoveredActionChanged, this, [&] { sent << QStringLiteral("hovered"); });
        for (Step step : std::as_const(steps)) {
            // Cleared before each step, so that the earlier steps serve as preparation and just
            // the last one's signals remain.
            sent.clear();
            apply(s, step);
        }
        QCOMPARE(s.isDragging(), dragging);
        QCOMPARE(s.draggedFiles().size(), files);
        QCOMPARE(s.hoveredActionRaw(), hovered);
        // The text and the optional must agree: empty text exactly when no action is hovered.
        QCOMPARE(s.hoveredAction().has_value(), !hovered.isEmpty());
        QCOMPARE(sent, sends);
    }
};

QTEST_GUILESS_MAIN(TestDragSession)
#include "tst_dragsession.moc"
