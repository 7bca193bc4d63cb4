// The painted rows of the household lists: after a record is put in above rows that stay (a new
// expense at the top of its day), every row still shows its own record, once.

#include "ui/widget/household/household_rows.h"
#include "widgets/virtual_list.h"

#include <QPainter>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

// Feeds a HouseholdRows, held by a VirtualList, with plain strings as records; its paint, height
// and click callbacks work by index on one local list. Each data row gives that list before and
// after a change. The widget is shown with the first state and switched to the second, then its
// row widgets are painted and clicked one by one. The paint counts and the order of clicks show
// whether a row that stayed still uses its old index.
class HouseholdRowsTest : public QObject {
    Q_OBJECT

    struct Shown {
        QStringList lines; // what each index shows
        QHash<QWidget *, int> painted;
    };

    static QList<VirtualList::Item> itemsOf(const QStringList &lines) {
        QList<VirtualList::Item> items;
        // The text is also what rowFor() looks a row up by, so the lines within one list have to
        // be distinct.
        for (const QString &line : lines) items.append({line, qHash(line)});
        return items;
    }

private slots:
    void insertedRowsShowTheirOwnRecord_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new entry at the top of a day")
            << QStringList{u"day:12"_s, u"tea"_s, u"bread"_s, u"day:10"_s, u"rice"_s}
            << QStringList{u"day:12"_s, u"milk"_s, u"tea"_s, u"bread"_s, u"day:10"_s, u"rice"_s};
        QTest::newRow("new day above the rest")
            << QStringList{u"day:12"_s, u"tea"_s, u"bread"_s}
            << QStringList{u"day:14"_s, u"milk"_s, u"day:12"_s, u"tea"_s, u"bread"_s};
        QTest::newRow("entry taken out") << QStringList{u"day:12"_s, u"milk"_s, u"tea"_s, u"bread"_s}
                                         << QStringList{u"day:12"_s, u"tea"_s, u"bread"_s};
    }
    void insertedRowsShowTheirOwnRecord() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QStringList lines = before;
        QStringList clicked;
        QHash<QString, int> paintedTimes;
        HouseholdRows rows([&](QPainter &, const QRect &, int index, bool) { ++paintedTimes[lines.at(index)]; },
                           [](int) { return 40; }, [&](int index) { clicked.append(lines.at(index)); });
        VirtualList list(&rows);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setItems(itemsOf(lines));
        QCoreApplication::processEvents();

        // The callbacks capture this list by reference, so it has to change before setItems(): in
        // the first case index 5 exists in the new list but not in the old one.
        lines = after;
        list.setItems(itemsOf(lines));
        // Drops the paints caused by showing and switching, so that what is counted comes from the
        // grabs below.
        paintedTimes.clear();
        for (QWidget *row : list.rows()) row->grab();
        for (const QString &line : after) QCOMPARE(paintedTimes.value(line), 1);
        // Catches a painted record that is no longer in the list, such as "milk" in the last case.
        QCOMPARE(paintedTimes.size(), after.size());

        // A click reaches the record the row shows.
        for (const QString &line : after) {
            QWidget *row = list.rowFor(line);
            QVERIFY2(row, qPrintable(line));
            QTest::mouseClick(row, Qt::LeftButton);
        }
        QCOMPARE(clicked, after);
    }
};

QTEST_MAIN(HouseholdRowsTest)
#include "household_rows_test.moc"
