// The visible-rows-only list: which rows exist, which are measured and rebound on a new list, where
// they lie (variable heights, grid tiles, right to left), and that scroll position and focus survive
// a reload.
#include "widgets/list_alignment.h"
#include "widgets/record_revisions.h"
#include "widgets/virtual_list.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

struct Record {
    QString id;
    int height = 40;
    size_t revision = 0;
};

// Rows are line edits (they take the focus) showing their record's id.
class Rows : public VirtualList::Delegate {
public:
    QList<Record> records;

    QWidget *createRow(QWidget *parent) override { return new QLineEdit(parent); }
    void bindRow(QWidget *row, int index) override {
        static_cast<QLineEdit *>(row)->setText(records.at(index).id);
        bound.append(records.at(index).id);
    }
    int rowHeight(int index, int) override {
        measured.insert(index);
        return records.at(index).height;
    }

    QStringList bound;
    QSet<int> measured; // the indexes asked for their height
};

QList<Record> numbered(int count, int height = 40) {
    QList<Record> records;
    for (int i = 0; i < count; ++i) records.append({QStringLiteral("r%1").arg(i), height, 0});
    return records;
}

QList<VirtualList::Item> itemsOf(const QList<Record> &records) {
    QList<VirtualList::Item> items;
    for (const Record &r : records) items.append({r.id, r.revision});
    return items;
}

QString textOf(QWidget *row) { return static_cast<QLineEdit *>(row)->text(); }

// Rows that fill themselves in a colour of their record (the index) and count their paints.
class Swatch : public QWidget {
public:
    using QWidget::QWidget;
    int index = 0;
    inline static int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override {
        ++paints;
        QPainter(this).fillRect(rect(), QColor::fromHsv((index * 37) % 360, 200, 60 + index % 180));
    }
};

class Swatches : public VirtualList::Delegate {
public:
    QWidget *createRow(QWidget *parent) override { return new Swatch(parent); }
    void bindRow(QWidget *row, int index) override {
        static_cast<Swatch *>(row)->index = index;
        row->update();
    }
    int rowHeight(int, int) override { return 30; }
};

} // namespace

class VirtualListTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Rows> _rows;
    std::unique_ptr<VirtualList> _list;

    void show(const QList<Record> &records, QSize size = QSize(300, 400)) {
        _rows->records = records;
        _list->resize(size);
        _list->show();
        QVERIFY(QTest::qWaitForWindowExposed(_list.get()));
        _list->setItems(itemsOf(records));
    }
    void reload(const QList<Record> &records) {
        _rows->records = records;
        _rows->bound.clear();
        _list->resetStats();
        _list->setItems(itemsOf(records));
    }
    QString firstVisibleId() const {
        for (QWidget *row : _list->rows()) {
            if (row->geometry().bottom() >= 0) return textOf(row);
        }
        return {};
    }

private slots:
    void init() {
        _rows = std::make_unique<Rows>();
        _list = std::make_unique<VirtualList>(_rows.get());
        _list->setOverscan(100);
    }
    void cleanup() {
        _list.reset();
        _rows.reset();
    }

    void buildsOnlyTheVisibleRowsAndReusesThem() {
        show(numbered(2000));
        // 400 visible + 100 below = 500 px of 40 px rows.
        QCOMPARE(_list->rows().size(), 13);
        QCOMPARE(textOf(_list->rows().first()), QStringLiteral("r0"));
        QCOMPARE(_list->verticalScrollBar()->maximum(), 2000 * 40 - 400);

        _list->verticalScrollBar()->setValue(40000);
        QCOMPARE(textOf(_list->rows().first()), QStringLiteral("r997")); // 100 px above as well
        QCOMPARE(_list->rowFor(QStringLiteral("r1000"))->geometry(), QRect(0, 0, 300, 40));
        QVERIFY(!_list->rowFor(QStringLiteral("r0")));
        // Scrolling back and forth reuses the rows that left the view.
        for (int y = 0; y < 80000; y += 250) _list->verticalScrollBar()->setValue(y);
        QVERIFY2(_list->stats().created <= 16, qPrintable(QString::number(_list->stats().created)));
        int visible = 0;
        for (QWidget *child : _list->viewport()->findChildren<QLineEdit *>()) visible += child->isVisible() ? 1 : 0;
        QCOMPARE(visible, _list->rows().size());
    }

    void aNewListRebindsOnlyChangedRecords_data() {
        QTest::addColumn<QList<int>>("order");       // new order of the first ten records
        QTest::addColumn<QList<int>>("changed");     // records whose revision changes
        QTest::addColumn<QStringList>("rebound");
        QTest::newRow("nothing changed") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{} << QStringList{};
        QTest::newRow("one ticked") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << QList<int>{3}
                                    << QStringList{QStringLiteral("r3")};
        QTest::newRow("one moved to the end") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0} << QList<int>{}
                                              << QStringList{};
        QTest::newRow("one removed, one added")
            << QList<int>{0, 1, 2, 4, 5, 6, 7, 8, 9, 10} << QList<int>{} << QStringList{QStringLiteral("r10")};
    }
    void aNewListRebindsOnlyChangedRecords() {
        QFETCH(QList<int>, order);
        QFETCH(QList<int>, changed);
        QFETCH(QStringList, rebound);
        const QList<Record> before = numbered(11);
        show(before.mid(0, 10), QSize(300, 500));
        QHash<QString, QWidget *> rowsBefore;
        for (QWidget *row : _list->rows()) rowsBefore.insert(textOf(row), row);

        QList<Record> after;
        for (int i : order) {
            Record r = before.at(i);
            if (changed.contains(i)) r.revision = 1;
            after.append(r);
        }
        reload(after);
        QCOMPARE(_rows->bound, rebound);
        QCOMPARE(_list->stats().created, 0); // a removed record's row serves the added one
        for (int i = 0; i < after.size(); ++i) {
            QWidget *row = _list->rowFor(after.at(i).id);
            QVERIFY(row);
            QCOMPARE(textOf(row), after.at(i).id);
            QCOMPARE(row->y(), i * 40);
            if (rowsBefore.contains(after.at(i).id)) QCOMPARE(row, rowsBefore.value(after.at(i).id));
        }
    }

    // Told of one changed record in a long list, the list measures and rebinds that row alone when
    // it is in view (a row above the view is measured when it comes into view), re-keys nothing,
    // shifts the rows below it and keeps the first visible row where it was.
    void aChangedRowCostsOnlyThatRow() {
        QList<Record> records = numbered(20000);
        show(records);
        _list->verticalScrollBar()->setValue(40 * 5000);
        const QRect anchor = _list->rowFor(QStringLiteral("r5000"))->geometry();
        for (int index : {5002, 100}) { // a visible row, then one above the view
            _rows->bound.clear();
            _list->resetStats();
            records[index].height = 70;
            _rows->records = records;
            _list->setChanged({{index, 7}, {-1, 8}, {20000, 9}}); // out of range: ignored
            QCOMPARE(_list->stats().measured, index == 5002 ? 1 : 0);
            QCOMPARE(_list->stats().indexed, 0);
            QCOMPARE(_list->stats().created, 0);
            QCOMPARE(_rows->bound, index == 5002 ? QStringList{QStringLiteral("r5002")} : QStringList{});
            QCOMPARE(_list->items().at(index).revision, size_t(7));
            QCOMPARE(_list->rowFor(QStringLiteral("r5000"))->geometry(), anchor);
        }
        QCOMPARE(_list->itemRect(5003).top() - _list->itemRect(5000).top(), 40 * 2 + 70);
        QCOMPARE(_list->rowFor(QStringLiteral("r5003"))->y() - _list->rowFor(QStringLiteral("r5002"))->y(), 70);

        // Scrolled up to it, the row above is measured; the first visible row stays where it is.
        _list->resetStats();
        _list->verticalScrollBar()->setValue(40 * 99);
        QCOMPARE(_list->rowFor(QStringLiteral("r99"))->y(), 0);
        QCOMPARE(_list->itemRect(100).height(), 70);
        QCOMPARE(_list->rowFor(QStringLiteral("r101"))->y() - _list->rowFor(QStringLiteral("r100"))->y(), 70);

        // A new list re-keys its records.
        reload(numbered(10));
        QCOMPARE(_list->stats().indexed, 10);
    }

    // The first layout, a jump far down and a scroll back up measure only the rows that come into
    // view (with the margin); the others are estimated from the rows measured so far, and as rows
    // are corrected the first visible row keeps its place on screen.
    void measuresOnlyTheRowsItShows_data() {
        QTest::addColumn<QList<int>>("heights"); // repeated over the records
        QTest::addColumn<int>("spacing");
        QTest::newRow("equal rows") << QList<int>{40} << 0;
        QTest::newRow("mixed, spaced") << QList<int>{30, 120, 45, 200, 10, 64} << 6;
        QTest::newRow("taller than a first guess") << QList<int>{180, 220} << 0;
        QTest::newRow("shorter than a first guess") << QList<int>{12, 20, 16} << 2;
    }
    void measuresOnlyTheRowsItShows() {
        QFETCH(QList<int>, heights);
        QFETCH(int, spacing);
        QList<Record> records;
        for (int i = 0; i < 20000; ++i) records.append({QStringLiteral("r%1").arg(i), heights.at(i % heights.size()), 0});
        _list->setSpacing(spacing);
        const auto builtIndexes = [&] {
            QSet<int> built;
            for (QWidget *row : _list->rows()) built.insert(_list->indexOf(textOf(row)));
            return built;
        };
        // The built rows lie one below the other at their own heights.
        const auto checkBuilt = [&] {
            QWidget *previous = nullptr;
            for (QWidget *row : _list->rows()) {
                const int index = _list->indexOf(textOf(row));
                QCOMPARE(row->height(), records.at(index).height);
                if (previous) QCOMPARE(row->y(), previous->geometry().bottom() + 1 + spacing);
                previous = row;
            }
        };

        show(records);
        QCOMPARE(_rows->measured, builtIndexes());
        QVERIFY(_rows->measured.size() < 60);
        checkBuilt();

        // A jump to the middle: only the rows now in view are measured.
        _rows->measured.clear();
        QScrollBar *bar = _list->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        QVERIFY(!_rows->measured.isEmpty());
        QVERIFY(builtIndexes().contains(_rows->measured));
        checkBuilt();

        // Scrolling up a little measures the rows coming in above; the first row that was visible
        // moves by the scroll alone.
        for (int step = 0; step < 20; ++step) {
            const QString first = firstVisibleId();
            const int y = _list->rowFor(first)->y();
            _rows->measured.clear();
            bar->setValue(bar->value() - 25);
            QCOMPARE(_list->rowFor(first)->y(), y + 25);
            QVERIFY(builtIndexes().contains(_rows->measured));
            checkBuilt();
        }

        // Scrolled to its end (as far as the corrected heights let it), the last record is shown
        // whole at the bottom of the view.
        for (int tries = 0; tries < 5 && !_list->rowFor(records.last().id); ++tries) bar->setValue(bar->maximum());
        bar->setValue(bar->maximum());
        QWidget *last = _list->rowFor(records.last().id);
        QVERIFY(last);
        QCOMPARE(last->geometry().bottom() + 1, _list->viewport()->height());
        checkBuilt();
        QVERIFY(_list->stats().measured < 1000);
    }

    // The changed positions of a reload that keeps the records and their order; nothing when the
    // order or the length differs, so the page falls back to a whole new list.
    void revisionsOfAListChangedInPlace_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after"); // "id:content"
        QTest::addColumn<QList<int>>("changed"); // -1 alone: not in place
        QTest::newRow("unchanged") << QStringList{u"a:1"_s, u"b:1"_s, u"c:1"_s} << QStringList{u"a:1"_s, u"b:1"_s, u"c:1"_s}
                                   << QList<int>{};
        QTest::newRow("one changed") << QStringList{u"a:1"_s, u"b:1"_s, u"c:1"_s}
                                     << QStringList{u"a:1"_s, u"b:2"_s, u"c:1"_s} << QList<int>{1};
        QTest::newRow("first and last changed") << QStringList{u"a:1"_s, u"b:1"_s, u"c:1"_s}
                                                << QStringList{u"a:2"_s, u"b:1"_s, u"c:3"_s} << QList<int>{0, 2};
        QTest::newRow("two swapped") << QStringList{u"a:1"_s, u"b:2"_s, u"c:1"_s}
                                     << QStringList{u"b:2"_s, u"a:1"_s, u"c:1"_s} << QList<int>{-1};
        QTest::newRow("one removed") << QStringList{u"a:1"_s, u"b:1"_s} << QStringList{u"a:1"_s} << QList<int>{-1};
        QTest::newRow("one added") << QStringList{u"a:1"_s} << QStringList{u"a:1"_s, u"b:1"_s} << QList<int>{-1};
        QTest::newRow("nothing shown before") << QStringList{} << QStringList{u"a:1"_s} << QList<int>{-1};
    }
    void revisionsOfAListChangedInPlace() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, changed);
        RecordRevisions<QString> revisions;
        const auto idOf = [](const QString &record) { return record.section(u':', 0, 0); };
        const auto same = [](const QString &a, const QString &b) { return a == b; };
        const QList<VirtualList::Item> first = revisions.items(before, idOf, same);
        const auto changes = revisions.changesInPlace(after, idOf, same);
        if (changed == QList<int>{-1}) {
            QVERIFY(!changes);
            return;
        }
        QVERIFY(changes);
        QList<int> indexes;
        QSet<size_t> seen;
        for (const VirtualList::Change &change : *changes) {
            indexes.append(change.index);
            QVERIFY(change.revision != first.at(change.index).revision);
            QVERIFY(!seen.contains(change.revision));
            seen.insert(change.revision);
        }
        QCOMPARE(indexes, changed);
        // The next reload is compared with this list: the same again changes nothing.
        QCOMPARE(revisions.changesInPlace(after, idOf, same)->size(), 0);
        const QList<VirtualList::Item> again = revisions.items(after, idOf, same);
        for (const VirtualList::Change &change : *changes) QCOMPARE(again.at(change.index).revision, change.revision);
    }

    void rowsOfDifferentHeights_data() {
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("spacing");
        QTest::newRow("mixed") << QList<int>{30, 120, 45, 200, 10} << 0;
        QTest::newRow("spaced") << QList<int>{30, 120, 45, 200, 10} << 8;
        QTest::newRow("empty row") << QList<int>{50, 0, 50} << 4;
    }
    void rowsOfDifferentHeights() {
        QFETCH(QList<int>, heights);
        QFETCH(int, spacing);
        QList<Record> records;
        for (int i = 0; i < heights.size(); ++i) records.append({QStringLiteral("r%1").arg(i), heights.at(i), 0});
        _list->setSpacing(spacing);
        _list->setContentMargins(QMargins(5, 7, 5, 9));
        _list->setOverscan(1000); // every row in range, so every row is measured
        show(records, QSize(200, 100));
        int y = 7;
        for (int i = 0; i < heights.size(); ++i) {
            QCOMPARE(_list->itemRect(i), QRect(5, y, 190, heights.at(i)));
            y += heights.at(i) + spacing;
        }
        QCOMPARE(_list->verticalScrollBar()->maximum(), y - spacing + 9 - 100);

        // A taller revision of the first record and a shorter one of the third push the others
        // down and up; only those two are measured again, and the rows below shift by their sum.
        records[0].height += 25;
        records[0].revision = 1;
        records[2].height = std::max(0, records[2].height - 10);
        records[2].revision = 1;
        reload(records);
        QCOMPARE(_list->stats().measured, 2);
        y = 7;
        for (int i = 0; i < records.size(); ++i) {
            QCOMPARE(_list->itemRect(i), QRect(5, y, 190, records.at(i).height));
            y += records.at(i).height + spacing;
        }
        QCOMPARE(_list->verticalScrollBar()->maximum(), std::max(0, y - spacing + 9 - 100));
    }

    void keepsScrollPositionAndFocusAcrossReload() {
        QList<Record> records = numbered(500);
        show(records);
        _list->verticalScrollBar()->setValue(200 * 40 + 15); // r200, 15 px of it above the view
        QWidget *focused = _list->rowFor(QStringLiteral("r203"));
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());

        // Ten records arrive above, the focused one changes.
        for (int i = 0; i < 10; ++i) records.prepend({QStringLiteral("new%1").arg(i), 40, 0});
        records[213].revision = 7;
        reload(records);
        QCOMPARE(firstVisibleId(), QStringLiteral("r200"));
        QCOMPARE(_list->rowFor(QStringLiteral("r200"))->y(), -15);
        QCOMPARE(_list->rowFor(QStringLiteral("r203")), focused);
        QVERIFY(focused->hasFocus());

        // Scrolled far away, the focused row stays built; the rest are the visible ones.
        _list->verticalScrollBar()->setValue(0);
        QCOMPARE(_list->rowFor(QStringLiteral("r203")), focused);
        QVERIFY(focused->hasFocus());
        QVERIFY(!_list->rowFor(QStringLiteral("r150")));

        // The anchor record gone: the pixel position holds.
        _list->verticalScrollBar()->setValue(4000);
        records.removeAt(100);
        reload(records);
        QCOMPARE(_list->verticalScrollBar()->value(), 4000);
        QCOMPARE(firstVisibleId(), QStringLiteral("r91"));
    }

    void aFirstVisibleRecordMovedAwayLeavesTheViewWhereItIs() {
        // Ticking the top item sends it to another section far below: the view must not follow
        // it there (and rebind a screenful); the rows below close the gap, like a removal.
        QList<Record> records = numbered(500);
        show(records);
        _list->verticalScrollBar()->setValue(100 * 40);
        const Record ticked = records.takeAt(100);
        records.insert(450, Record{ticked.id, ticked.height, 1});
        reload(records);
        QCOMPARE(_list->verticalScrollBar()->value(), 4000);
        QCOMPARE(_list->rowFor(QStringLiteral("r101"))->y(), 0);
        QVERIFY(!_list->rowFor(ticked.id));
        // Only the row that came into view at the bottom is bound; the rest are moved.
        QCOMPARE(_rows->bound, QStringList{QStringLiteral("r113")});
    }

    // How two lists of ids line up: the shared stretches, and nothing when they differ by more
    // records taken out or put in than allowed (a moved record counts twice).
    void alignsListsThatDifferByFewEdits_data() {
        QTest::addColumn<QString>("before"); // one id per letter
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("maxEdits");
        QTest::addColumn<int>("edits"); // -1: too many
        QTest::newRow("same") << u"abcdef"_s << u"abcdef"_s << 4 << 0;
        QTest::newRow("both empty") << QString() << QString() << 4 << 0;
        QTest::newRow("first moved to the end") << u"abcdef"_s << u"bcdefa"_s << 4 << 2;
        QTest::newRow("last moved to the front") << u"abcdef"_s << u"fabcde"_s << 4 << 2;
        QTest::newRow("moved between sections") << u"hab-Gxy"_s << u"hb-Gaxy"_s << 4 << 2;
        QTest::newRow("heading gone with its last item") << u"Hab-Kc=Dx"_s << u"Hab-Dcx"_s << 6 << 4;
        QTest::newRow("one removed") << u"abcdef"_s << u"abdef"_s << 4 << 1;
        QTest::newRow("all new") << u"abc"_s << u"xyz"_s << 6 << 6;
        QTest::newRow("all new, too many") << u"abc"_s << u"xyz"_s << 5 << -1;
        QTest::newRow("emptied") << u"abc"_s << QString() << 4 << 3;
        QTest::newRow("filled, too many") << QString() << u"abcdef"_s << 4 << -1;
        QTest::newRow("reversed") << u"abcdefgh"_s << u"hgfedcba"_s << 6 << -1;
    }
    void alignsListsThatDifferByFewEdits() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, maxEdits);
        QFETCH(int, edits);
        const auto runs = alignFewEdits(
            before.size(), after.size(), [&](qsizetype i, qsizetype j) { return before.at(i) == after.at(j); }, maxEdits);
        QCOMPARE(runs.has_value(), edits >= 0);
        if (!runs) return;
        qsizetype kept = 0;
        qsizetype from = 0;
        qsizetype to = 0;
        for (const ListRun &run : *runs) {
            QVERIFY(run.length > 0);
            QVERIFY(run.from >= from && run.to >= to);
            QCOMPARE(before.mid(run.from, run.length), after.mid(run.to, run.length));
            from = run.from + run.length;
            to = run.to + run.length;
            kept += run.length;
        }
        QVERIFY(from <= before.size() && to <= after.size());
        QCOMPARE(int(before.size() - kept + after.size() - kept), edits); // the shortest way
    }

    // A tick that sends a row of a long list to another section far below: the row is re-keyed
    // alone and measured when it comes into view, the rows it passed shift up, nothing is built,
    // and the view stays.
    void aRowMovedFarCostsOnlyThatRow() {
        QList<Record> records = numbered(20000);
        show(records);
        _list->verticalScrollBar()->setValue(40 * 5000);
        const QRect anchor = _list->rowFor(QStringLiteral("r5000"))->geometry();
        Record ticked = records.takeAt(100);
        ticked.revision = 1;
        ticked.height = 60;
        records.insert(15000, ticked);
        records.insert(15001, Record{QStringLiteral("heading"), 20, 0}); // and a new row
        records.removeAt(2); // and one gone
        reload(records);
        QCOMPARE(_list->stats().measured, 0);
        QCOMPARE(_list->stats().indexed, 2);
        QCOMPARE(_list->stats().created, 0);
        QCOMPARE(_rows->bound, QStringList{});
        QCOMPARE(_list->rowFor(QStringLiteral("r5000"))->geometry(), anchor);
        QCOMPARE(_list->verticalScrollBar()->value(), 40 * 4998);
        for (qsizetype i : {0, 2, 4997, 14998, 14999, 15000, 19999}) {
            QCOMPARE(_list->indexOf(records.at(i).id), int(i));
        }
        QCOMPARE(_list->indexOf(QStringLiteral("r2")), -1);
        QCOMPARE(_list->itemRect(14999).top(), 14999 * 40);
        // Brought into view, the moved row and the new one are measured.
        _rows->measured.clear();
        _list->ensureVisible(ticked.id);
        QVERIFY(_rows->measured.contains(14999) && _rows->measured.contains(15000));
        QCOMPARE(_list->itemRect(14999).top(), 14999 * 40);
        QCOMPARE(_list->itemRect(14999).height(), 60);
        QCOMPARE(_list->itemRect(15000).top(), 14999 * 40 + 60);
        QCOMPARE(_list->itemRect(15000).height(), 20);
        QCOMPARE(_list->itemRect(19999).top(), 14999 * 40 + 80 + (19999 - 15001) * 40);
        QCOMPARE(_list->verticalScrollBar()->maximum(), 19998 * 40 + 80 - 400);
        // Moved back, the row takes its place again, in view.
        _list->verticalScrollBar()->setValue(40 * 95);
        records.removeAt(14999);
        records.insert(99, Record{ticked.id, 40, 2});
        reload(records);
        QCOMPARE(_list->indexOf(ticked.id), 99);
        QCOMPARE(_list->itemRect(99).top(), 99 * 40);
        QCOMPARE(textOf(_list->rowFor(ticked.id)), ticked.id);
        QCOMPARE(_list->stats().indexed, 1);
    }

    // A reload with a moved record keeps the revisions of the records that did not change,
    // the moved one's too when it is equal.
    void revisionsOfAListWithMovedRecords() {
        RecordRevisions<QString> revisions;
        const auto idOf = [](const QString &record) { return record.section(u':', 0, 0); };
        const auto same = [](const QString &a, const QString &b) { return a == b; };
        const QList<VirtualList::Item> first = revisions.items({u"a:1"_s, u"b:1"_s, u"c:1"_s, u"d:1"_s}, idOf, same);
        // The first list's records are all new: each has a revision of its own.
        QSet<size_t> distinct;
        for (const VirtualList::Item &item : first) distinct.insert(item.revision);
        QCOMPARE(distinct.size(), first.size());
        const QList<VirtualList::Item> moved = revisions.items({u"b:1"_s, u"c:2"_s, u"a:1"_s, u"e:1"_s}, idOf, same);
        QCOMPARE(moved.at(0).revision, first.at(1).revision);
        QVERIFY(moved.at(1).revision != first.at(2).revision);
        QCOMPARE(moved.at(2).revision, first.at(0).revision);
        QVERIFY(moved.at(3).revision != moved.at(1).revision);
        QCOMPARE(moved.at(2).id, u"a"_s);
    }

    void gridTiles_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("x5"); // where the sixth tile starts
        QTest::newRow("left to right") << Qt::LeftToRight << 10 + 110;
        QTest::newRow("right to left") << Qt::RightToLeft << 450 - 10 - 110 - 100;
    }
    void gridTiles() {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, x5);
        _list->setLayoutDirection(direction);
        _list->setTileSize(QSize(100, 80));
        _list->setSpacing(10);
        _list->setContentMargins(QMargins(10, 10, 10, 10));
        show(numbered(1000), QSize(450, 300)); // 4 tiles of 100 and 3 gaps of 10 between margins of 10
        QCOMPARE(_list->itemRect(5), QRect(x5, 10 + 90, 100, 80));
        QCOMPARE(_list->verticalScrollBar()->maximum(), 10 + 250 * 90 - 10 + 10 - 300);
        // 300 visible + 100 below: lines 0..4.
        QCOMPARE(_list->rows().size(), 20);
        QCOMPARE(_list->rowFor(QStringLiteral("r5"))->geometry(), _list->itemRect(5));
        _list->verticalScrollBar()->setValue(90 * 100);
        QCOMPARE(textOf(_list->rows().first()), QStringLiteral("r392")); // line 98 reaches into the 100 px above
    }

    // Pages appended at the tail (a paged grid with a loading mark at its end): the records kept
    // stay where they are and are not bound again, the mark gives way to the page and comes back
    // after it, and every record is found at its index, however many pages came before.
    // A view with an opaque background scrolls by moving what it shows: only the rows scrolled in
    // are painted, and what the window then shows is what a full paint shows, in either direction
    // and for jumps past a whole view.
    void anOpaqueViewRepaintsOnlyWhatScrollsIn() {
        Swatches swatches;
        QWidget window;
        window.resize(300, 400);
        auto *list = new VirtualList(&swatches, &window);
        list->setGeometry(window.rect());
        list->setSpacing(4);
        list->viewport()->setBackgroundRole(QPalette::Window);
        list->viewport()->setAutoFillBackground(true);
        QList<VirtualList::Item> items;
        for (int i = 0; i < 500; ++i) items.append({QStringLiteral("s%1").arg(i), 0});
        list->setItems(items);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const auto shown = [&window] {
            return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        const auto painted = [&window] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };
        for (const int step : {20, 34, 34, -17, 500, -260, 1}) {
            Swatch::paints = 0;
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->value() + step);
            QCoreApplication::processEvents();
            // 400 px of 34 px rows: a step of a few rows paints those rows, not the dozen in view.
            if (std::abs(step) < 40) QVERIFY2(Swatch::paints <= 3, qPrintable(QString::number(Swatch::paints)));
            QCOMPARE(shown(), painted());
        }
    }

    void pagesAppendedAtTheTail() {
        _list->setTileSize(QSize(100, 80));
        _list->setSpacing(10);
        QList<Record> records = numbered(8);
        records.append({u"more"_s, 80, 0});
        show(records, QSize(430, 300)); // 4 tiles a line
        _rows->bound.clear();
        for (int page = 1; page <= 40; ++page) {
            records.removeLast();
            const QList<Record> tail = [&] {
                QList<Record> next;
                for (int i = 0; i < 8; ++i) next.append({u"r%1"_s.arg(page * 8 + i), 80, 0});
                next.append({u"more"_s, 80, 0});
                return next;
            }();
            records.append(tail);
            _rows->records = records;
            _list->setTail(int(records.size() - tail.size()), itemsOf(tail));
        }
        QCOMPARE(_list->items().size(), 41 * 8 + 1);
        for (int i = 0; i < 41 * 8; ++i) QCOMPARE(_list->indexOf(u"r%1"_s.arg(i)), i);
        QCOMPARE(_list->indexOf(u"more"_s), 41 * 8);
        QCOMPARE(_list->verticalScrollBar()->maximum(), 83 * 90 - 10 - 300);
        // The first page stayed built and bound as it was; the pages that came into view were bound.
        for (int i = 0; i < 8; ++i) {
            QVERIFY2(!_rows->bound.contains(u"r%1"_s.arg(i)), qPrintable(_rows->bound.join(u' ')));
        }
        QVERIFY(_rows->bound.contains(u"r8"_s));
        QCOMPARE(textOf(_list->rowFor(u"r8"_s)), u"r8"_s);
        _list->verticalScrollBar()->setValue(_list->verticalScrollBar()->maximum());
        QCOMPARE(textOf(_list->rowFor(u"more"_s)), u"more"_s);
        QCOMPARE(textOf(_list->rowFor(u"r327"_s)), u"r327"_s);
    }
};

QTEST_MAIN(VirtualListTest)
#include "virtual_list_test.moc"
