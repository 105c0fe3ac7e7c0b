// The menu at the pointer: one answer per menu, also when the menu hides
// before its item's signal arrives.
#include "PopupChoiceMenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

class TestChoiceMenu : public QObject
{
    Q_OBJECT

    static QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

private Q_SLOTS:
    void chosenItem()
    {
        PopupChoiceMenu chooser;
        QList<int> answers;
        chooser.choose({QStringLiteral("Editor"), QStringLiteral("Viewer")}, [&](int i) { answers.append(i); });
        QMenu *menu = openMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 2);
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Viewer"));
        // A click hides the menu first, then triggers the item.
        menu->hide();
        menu->actions().at(1)->trigger();
        QTest::qWait(50);
        QCOMPARE(answers, QList<int>{1});
    }

    void closedWithoutChoice()
    {
        PopupChoiceMenu chooser;
        QList<int> answers;
        chooser.choose({QStringLiteral("Editor")}, [&](int i) { answers.append(i); });
        QMenu *menu = openMenu();
        QVERIFY(menu);
        menu->hide();
        QTRY_COMPARE(answers, QList<int>{-1});
        QTest::qWait(50);
        QCOMPARE(answers, QList<int>{-1});
    }
};

QTEST_MAIN(TestChoiceMenu)
#include "tst_choicemenu.moc"
