// The list model behind the zones' rows: its changes checked by Qt's model
// tester, its roles as the delegates read them, and the signals each
// change sends (a view keeps the delegates of rows that stay).
#include "ValueListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Its two properties become the model's roles in the order they are declared: title is
// Qt::UserRole, done is Qt::UserRole + 1. Adding or reordering a property shifts the numbers that
// rolesAreTheRowTypesProperties() expects.
struct Entry {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool done MEMBER done)
public:
    QString title;
    bool done = false;
    // Compares title and done together, so a row whose flag alone differs counts as a different
    // row. QCOMPARE on whole lists in assignKeepsTheRowsThatStay() needs it too.
    bool operator==(const Entry &) const = default;
};

// Makes one row per character, so that a short string stands for a whole list: "aB" gives {"a",
// false} and {"B", true}. An empty string gives no rows.
QList<Entry> entries(const QString &titles)
{
    QList<Entry> out;
    for (const QChar c : titles)
        out.append(Entry{QString(c), c.isUpper()});
    return out;
}

// Turns the rows back into the string entries() would take. The flag is not read, but rows made by
// entries() still show it in the case of their letter.
QString titles(const ValueListModel<Entry> &model)
{
    QString out;
    for (const Entry &e : model.values())
        out += e.title;
    return out;
}

// What the model announced, in order: "+1-2" inserted rows 1 to 2, "-0-0"
// removed row 0, "=1" changed row 1, "reset", "count".
struct Announcements {
    QStringList seen;
    // Create this after the starting reset(), or that reset is recorded as well. The connections
    // last as long as the model, not this object, so the model must not change once this object is
    // gone.
    explicit Announcements(ValueListModel<Entry> &model)
    {
        // The parent index is ignored because the model is a flat list. The declared return type
        // makes the result a finished QString even where Qt's string builder turns + into a proxy
        // that refers to its operands.
        const auto range = [](const QModelIndex &, int first, int last) -> QString {
            return QString::number(first) + QLatin1Char('-') + QString::number(last);
        };
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this, range](const QModelIndex &p, int f, int l) { seen << QString(u'+' + range(p, f, l)); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this, range](const QModelIndex &p, int f, int l) { seen << QString(u'-' + range(p, f, l)); });
        // Writes one entry per row, so a single signal for rows 1 to 2 and two signals for one row
        // each both read "=1 =2". The expected lists therefore do not depend on how the model
        // groups its changes.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 seen << QString(u'=' + QString::number(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model, [this] { seen << QStringLiteral("reset"); });
        // Lists are compared in order, so "+0-0 count" also demands that the count is announced
        // after the rows, when the new number can already be read.
        QObject::connect(&model, &ValueListModelBase::countChanged, &model,
                         [this] { seen << QStringLiteral("count"); });
    }
};
} // namespace

class TestValueListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rolesAreTheRowTypesProperties()
    {
        ValueListModel<Entry> model;
        model.reset(entries(QStringLiteral("aB")));
        const QHash<int, QByteArray> roles = model.roleNames();
        QCOMPARE(roles.size(), 2);
        QCOMPARE(roles.value(Qt::UserRole), QByteArray("title"));
        QCOMPARE(roles.value(Qt::UserRole + 1), QByteArray("done"));
        QCOMPARE(model.data(model.index(1), Qt::UserRole).toString(), QStringLiteral("B"));
        QCOMPARE(model.data(model.index(1), Qt::UserRole + 1).toBool(), true);
        // Roles it does not have, rows it does not have.
        QVERIFY(!model.data(model.index(1), Qt::DisplayRole).isValid());
        // Two properties use up Qt::UserRole and Qt::UserRole + 1, which makes + 2 the first role
        // past the end.
        QVERIFY(!model.data(model.index(0), Qt::UserRole + 2).isValid());
        QVERIFY(!model.data(model.index(2), Qt::UserRole).isValid());
        QCOMPARE(model.get(0),
                 (QVariantMap{{QStringLiteral("title"), QStringLiteral("a")}, {QStringLiteral("done"), false}}));
        // get() takes a plain number instead of an index, so both ends need their own check: 2 is
        // one past the last row, -1 is before the first.
        QVERIFY(model.get(2).isEmpty());
        QVERIFY(model.get(-1).isEmpty());
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.rowCount(model.index(0)), 0); // a list: rows have no children
    }

    void editing_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("announced");
        // SkipEmptyParts turns "" into an empty list. Without it the split would give one empty
        // string, which never equals the empty record of a silent edit.
        const auto seen = [](const char *text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("insert first") << "bc"
                                      << "insert 0 a"
                                      << "abc" << seen("+0-0 count");
        QTest::newRow("insert last") << "ab"
                                     << "insert 2 c"
                                     << "abc" << seen("+2-2 count");
        QTest::newRow("insert into none") << ""
                                          << "insert 0 a"
                                          << "a" << seen("+0-0 count");
        QTest::newRow("remove first") << "abc"
                                      << "remove 0 1"
                                      << "bc" << seen("-0-0 count");
        // The second number is a count, not a last row: "remove 1 2" takes b and c, and the signal
        // then names rows 1 to 2.
        QTest::newRow("remove two") << "abcd"
                                    << "remove 1 2"
                                    << "ad" << seen("-1-2 count");
        // A count of 0 must send nothing at all, since a removal signal has no way to describe an
        // empty range.
        QTest::newRow("remove none") << "abc"
                                     << "remove 1 0"
                                     << "abc" << seen("");
        // The target is the place the row has afterwards: a goes from 0 to 2 and "bcad" has it at
        // 2. beginMoveRows() counts differently and names the gap before the move. Announcements
        // does not listen to rowsMoved, so an empty list here means only that the move was not
        // sent as a removal, insertion or reset.
        QTest::newRow("move down") << "abcd"
                                   << "move 0 2"
                                   << "bcad" << seen("");
        QTest::newRow("move to end") << "abcd"
                                     << "move 1 3"
                                     << "acdb" << seen("");
        QTest::newRow("move up") << "abcd"
                                 << "move 3 0"
                                 << "dabc" << seen("");
        QTest::newRow("move in place") << "abcd"
                                       << "move 2 2"
                                       << "abcd" << seen("");
        QTest::newRow("replace") << "abc"
                                 << "replace 1 x"
                                 << "axc" << seen("=1");
        QTest::newRow("replace same") << "abc"
                                      << "replace 1 b"
                                      << "abc" << seen("");
        // Three rows replaced by three: the count stays the same and is not announced. The next
        // two cases change it and expect "count" as well.
        QTest::newRow("reset") << "abc"
                               << "reset xyz"
                               << "xyz" << seen("reset");
        QTest::newRow("reset shorter") << "abc"
                                       << "reset x"
                                       << "x" << seen("reset count");
        // editing() reads "-" as the empty list, not as a row with that title.
        QTest::newRow("reset to none") << "abc"
                                       << "reset -"
                                       << "" << seen("reset count");
    }

    void editing()
    {
        QFETCH(QString, before);
        QFETCH(QString, edit);
        ValueListModel<Entry> model;
        model.reset(entries(before));
        // Attached after the model is filled, it follows the signals of the edit and checks them
        // against the model's contents. In QtTest mode a broken rule fails the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Announcements announced(model);
        // An edit is a verb and its arguments: "insert 0 a" splits into insert, 0 and a. An
        // unknown verb matches no branch and leaves the model as it was.
        const QStringList words = edit.split(u' ');
        const QString &op = words.at(0);
        if (op == u"insert")
            model.insert(words.at(1).toInt(), entries(words.at(2)).first());
        else if (op == u"remove")
            model.remove(words.at(1).toInt(), words.at(2).toInt());
        else if (op == u"move")
            model.move(words.at(1).toInt(), words.at(2).toInt());
        else if (op == u"replace")
            model.replace(words.at(1).toInt(), entries(words.at(2)).first());
        else if (op == u"reset")
            model.reset(words.at(1) == u"-" ? QList<Entry>() : entries(words.at(1)));
        QTEST(titles(model), "after");
        QTEST(announced.seen, "announced");
        QCOMPARE(model.rowCount(), int(model.values().size()));
    }

    void assignKeepsTheRowsThatStay_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("announced");
        const auto seen = [](const char *text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); };
        QTest::newRow("same") << "abc"
                              << "abc" << seen("");
        QTest::newRow("longer") << "a"
                                << "abc" << seen("+1-2 count");
        QTest::newRow("shorter") << "abc"
                                 << "a" << seen("-1-2 count");
        QTest::newRow("one changed") << "abc"
                                     << "axc" << seen("=1");
        // Rows are matched by position: a becomes x in row 0, b stays without a signal, and c is
        // added as row 2. Changes to the shared rows are announced before rows are added or
        // removed.
        QTest::newRow("changed and longer") << "ab"
                                            << "xbc" << seen("=0 +2-2 count");
        QTest::newRow("changed and shorter") << "abc"
                                             << "x" << seen("=0 -1-2 count");
        // Only the flag differs: still a change of the row.
        QTest::newRow("flag changed") << "abc"
                                      << "aBc" << seen("=1");
        QTest::newRow("from none") << ""
                                   << "ab" << seen("+0-1 count");
        QTest::newRow("to none") << "ab"
                                 << "" << seen("-0-1 count");
        QTest::newRow("none to none") << ""
                                      << "" << seen("");
    }

    void assignKeepsTheRowsThatStay()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        ValueListModel<Entry> model;
        model.reset(entries(before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Announcements announced(model);
        model.assign(entries(after));
        QCOMPARE(titles(model), after);
        QCOMPARE(model.values(), entries(after));
        QTEST(announced.seen, "announced");
    }

    // The strip reads its slide by number: the row follows the model.
    void rowFollowsItsModel()
    {
        ValueListModel<Entry> model;
        model.reset(entries(QStringLiteral("ab")));
        ValueListRow row;
        QSignalSpy changed(&row, &ValueListRow::valuesChanged);
        row.setModel(&model);
        row.setRow(1);
        QVERIFY(row.valid());
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QStringLiteral("b"));
        // Drops the signals sent by setModel() and setRow(), so the sizes below count only changes
        // made by the model.
        changed.clear();

        model.replace(0, entries(QStringLiteral("x")).first()); // another row
        QCOMPARE(changed.size(), 0);
        model.replace(1, entries(QStringLiteral("Y")).first());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QStringLiteral("Y"));
        QVERIFY(row.values().value(QStringLiteral("done")).toBool());

        model.insert(0, entries(QStringLiteral("z")).first()); // row 1 is now x
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QStringLiteral("x"));
        // Removes z and x, which leaves Y alone as row 0. The ValueListRow keeps asking for row 1,
        // so it is empty now and becomes valid again, with q, after the reset to two rows.
        model.remove(0, 2);
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QString());
        QVERIFY(!row.valid());
        model.reset(entries(QStringLiteral("pq")));
        QVERIFY(row.valid());
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QStringLiteral("q"));
        row.setRow(-1);
        QVERIFY(!row.valid());
        row.setRow(0);
        QCOMPARE(row.values().value(QStringLiteral("title")).toString(), QStringLiteral("p"));
        {
            // Lives only in this block: it is destroyed at the closing brace while the row still
            // refers to it.
            ValueListModel<Entry> gone;
            gone.reset(entries(QStringLiteral("g")));
            row.setModel(&gone);
            QVERIFY(row.valid());
        }
        // A model that went away leaves an empty row, not a dangling one.
        QTRY_VERIFY(!row.valid());
    }
};

QTEST_GUILESS_MAIN(TestValueListModel)
#include "tst_valuelistmodel.moc"
