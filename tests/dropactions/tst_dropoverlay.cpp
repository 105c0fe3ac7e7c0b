// The drop row: tile geometry shared with the hit test, and the QML views
// laid out offscreen against a real service and drag.
#include "DragSession.h"
#include "DropActionsService.h"
#include "DropRowGeometry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Static QML plugins have to be imported by name or the linker may leave them out, and the QML
// imports would then fail at run time. The names are the module URIs with dots turned into
// underscores.
Q_IMPORT_QML_PLUGIN(Brimlet_DropActionsPlugin)
Q_IMPORT_QML_PLUGIN(Brimlet_AppPlugin)

class TestDropOverlay : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQuickView> show(DropActionsService &service, DragSession &session)
    {
        // The view gets plain pointers to the service and the session, so both must outlive it;
        // the caller declares them first.
        auto view = std::make_unique<QQuickView>();
        // Where the static module's qmldir lives.
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        // Must precede setSource(), which creates the root object and applies these properties to
        // it.
        view->setInitialProperties({{QStringLiteral("service"), QVariant::fromValue<QObject *>(&service)},
                                    {QStringLiteral("session"), QVariant::fromValue<QObject *>(&session)}});
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        // The width of 800 is the one passed to DropRow in the expectations. The resize mode above
        // makes the root item take it.
        view->resize(800, 90);
        view->setColor(Qt::darkGray);
        view->setSource(QUrl(QStringLiteral("qrc:/Brimlet/DropActions/DropActionsOverlay.qml")));
        // Load errors are just printed here; the caller's check of rootObject() is what fails the
        // test.
        if (view->status() != QQuickView::Ready)
            qWarning() << view->errors();
        view->show();
        return view;
    }

    // Repeater items are found through the item tree, not QObject children.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        // Depth first, the item itself included, and the first match wins. That also allows a
        // search inside one tile, as for its "title".
        if (root->objectName() == name)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    // Collects dropTile_0, dropTile_1 and so on until an index is missing, so the list is in row
    // order. The pointers belong to the scene and may dangle once the enabled actions change,
    // which is why the test collects them again.
    static QList<QQuickItem *> tiles(QQuickView &view)
    {
        QList<QQuickItem *> list;
        for (int i = 0;; ++i) {
            QQuickItem *item = findItem(view.rootObject(), QStringLiteral("dropTile_%1").arg(i));
            if (!item)
                return list;
            list.append(item);
        }
    }

private Q_SLOTS:
    void geometry_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        // With 10 of padding at each side and gaps of 6, three tiles share 800 - 20 - 12 = 768, or
        // 256 each. Eleven tiles have ten gaps: 780 - 60 = 720.
        QTest::newRow("3") << 3 << 256.0;
        QTest::newRow("11") << 11 << 720.0 / 11;
        QTest::newRow("1") << 1 << 780.0;
    }

    void geometry()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        const QList<DropRow::Tile> row = DropRow::tiles(count, 800);
        QCOMPARE(row.size(), count);
        QCOMPARE(row.first().x, 10.0);
        QCOMPARE(row.first().width, width);
        // The row must end exactly at the right padding: the third of three tiles starts at 10 + 2
        // * 262 = 534 and ends at 790.
        QCOMPARE(row.last().x + row.last().width, 790.0);
        QVERIFY(DropRow::tiles(0, 800).isEmpty());
    }

    void hitTest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << 3 << 100.0 << 0;
        // Three tiles cover 10 to 266, 272 to 528 and 534 to 790. A point in a gap counts for the
        // tile on its left, so 270 still hits tile 0.
        QTest::newRow("gap belongs to the tile before") << 3 << 270.0 << 0;
        QTest::newRow("second") << 3 << 273.0 << 1;
        QTest::newRow("third") << 3 << 600.0 << 2;
        // The paddings are treated differently: left of the first tile still hits it, while on the
        // right the hit area ends after one gap's width.
        QTest::newRow("left padding") << 3 << 5.0 << 0;
        QTest::newRow("right padding") << 3 << 797.0 << -1;
        QTest::newRow("one tile") << 1 << 795.0 << 0;
        // The single tile ends at 790 and its trailing gap at 796, and that end is exclusive: 795
        // hits, 796 doesn't.
        QTest::newRow("one tile, edge") << 1 << 796.0 << -1;
        QTest::newRow("none") << 0 << 100.0 << -1;
    }

    void hitTest()
    {
        QFETCH(int, count);
        QFETCH(double, x);
        QFETCH(int, index);
        // The function returns an optional; -1 in the table stands for no tile.
        QCOMPARE(DropRow::hitTest(x, count, 800).value_or(-1), index);
    }

    void rowFollowsTheService()
    {
        DropActionsService service;
        DragSession session;
        service.settings()->setEnabledActions({DropActionID::SendToDevice, DropActionID::Zip, DropActionID::Unzip});
        session.begin({QUrl::fromLocalFile(QStringLiteral("/a")), QUrl::fromLocalFile(QStringLiteral("/b")),
                       QUrl::fromLocalFile(QStringLiteral("/c"))});
        auto view = show(service, session);
        QVERIFY(view->rootObject());

        QList<QQuickItem *> items = tiles(*view);
        QCOMPARE(items.size(), 3);
        // The QML layout and the C++ geometry must agree, since the hit test uses the latter. If
        // they drifted apart, a drop could land on a different tile from the one under the
        // pointer.
        const QList<DropRow::Tile> row = DropRow::tiles(3, 800);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items[i]->x(), row[i].x);
            QCOMPARE(items[i]->width(), row[i].width);
            QCOMPARE(items[i]->property("isHovered").toBool(), false);
        }
        QQuickItem *caption = findItem(view->rootObject(), QStringLiteral("caption"));
        QCOMPARE(caption->property("text").toString(), QStringLiteral("Drop 3 file(s) on an action"));

        session.hover(DropActionID::Zip);
        QCOMPARE(items[1]->property("isHovered").toBool(), true);
        QCOMPARE(items[0]->property("isHovered").toBool(), false);
        QQuickItem *title = findItem(items[1], QStringLiteral("title"));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Zip"));
        QCOMPARE(title->property("color").value<QColor>().rgba(), DropActions::tint(DropActionID::Zip).rgba());
        // The scale is given time to reach its final value, unlike the hover flag, which is
        // checked at once.
        QTRY_COMPARE(items[1]->scale(), 1.06);

        // A status, even one that looks like markup, shows as it is.
        service.setLastStatus(QStringLiteral("Zipped to <b>x</b>.zip"));
        // A status takes the place of the "Drop 3 file(s)" prompt in the same caption item.
        QCOMPARE(caption->property("text").toString(), QStringLiteral("Zipped to <b>x</b>.zip"));
        QCOMPARE(caption->property("textFormat").toInt(), int(Qt::PlainText));

        // Saving an image doesn't create missing directories, so this comes first.
        QDir().mkpath(QStringLiteral(BRIMLET_SNAPSHOT_DIR));
        view->grabWindow().save(QStringLiteral(BRIMLET_SNAPSHOT_DIR "/drop-row.png"));

        // Trash is not among the three enabled actions, so hovering it must highlight nothing, and
        // Zip has to lose its highlight.
        session.hover(DropActionID::Trash);
        for (QQuickItem *item : std::as_const(items))
            QCOMPARE(item->property("isHovered").toBool(), false);

        service.settings()->setEnabledActions(DropActions::allCases());
        items = tiles(*view);
        QCOMPARE(items.size(), 11);
        QCOMPARE(items[10]->x(), DropRow::tiles(11, 800)[10].x);
        // The session still hovers Trash from before. Now that its tile exists, at index 9, it
        // must appear highlighted without another hover call.
        QTRY_COMPARE(items[9]->scale(), 1.06);
        view->grabWindow().save(QStringLiteral(BRIMLET_SNAPSHOT_DIR "/drop-row-eleven.png"));

        service.settings()->setEnabledActions({});
        // With no actions enabled the tiles disappear but the caption stays, so the overlay isn't
        // left blank.
        QCOMPARE(tiles(*view).size(), 0);
        QVERIFY(caption->isVisible());
    }
};

// QQuickView needs a GUI application object, so the guiless main won't do here.
QTEST_MAIN(TestDropOverlay)
#include "tst_dropoverlay.moc"
