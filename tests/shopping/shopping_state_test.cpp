// The shopping list's pure rules: the free-text splitter (a table of the cases), the refusal of
// text that cannot be stored, the three orders with completion first, the grouping by category
// with the items without one last, and the lists of a reload worked out from the previous ones
// (ticks, edits, deletes and adds give exactly what working them out afresh gives).

#include "state/shopping/shopping_ordering.h"
#include "state/shopping/shopping_text.h"

#include <QtTest>

#include <algorithm>
#include <functional>

using namespace kivelo;

using Pieces = QList<ShoppingText::Piece>;
// Makes the list usable as a column type in the data tables. The macro has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Pieces)

namespace {

// Without a second argument the piece expects no note at all, which is not the same as an empty
// note.
ShoppingText::Piece item(const QString &name, std::optional<QString> memo = std::nullopt) { return {name, memo}; }

// Rows differ in age by the minute alone, a higher one being newer. The category name is passed
// apart from the id, so a row can name a category that is not in the list of categories.
ShoppingListItem row(const QString &id, const QString &content, int minute, std::optional<QString> categoryId = {},
                     std::optional<QString> categoryName = {}, bool completed = false) {
    ShoppingListItem::Fields f;
    f.id = id;
    f.groupId = QStringLiteral("g");
    f.content = content;
    f.isCompleted = completed;
    f.categoryId = categoryId;
    f.categoryName = categoryName;
    f.createdAt = Timestamp::utc(2024, 6, 1, 9, minute);
    f.updatedAt = f.createdAt;
    return ShoppingListItem(std::move(f));
}

ShoppingListCategory category(const QString &id, const QString &name, int order) {
    ShoppingListCategory::Fields f;
    f.id = id;
    f.groupId = QStringLiteral("g");
    f.name = name;
    f.sortOrder = order;
    return ShoppingListCategory(std::move(f));
}

// Joining the ids makes order, gaps and repeats part of one comparison, and a failure prints both
// sequences.
QString ids(const QList<ShoppingListItem> &items) {
    QStringList out;
    for (const auto &i : items) out.append(i.id());
    return out.join(QLatin1Char(','));
}


// The household's items as the backend holds them, newest first: each reload reads them anew.
class Household {
public:
    // Item n is created at minute 50 - n / 3, so i0, i1 and i2 share minute 50 and i39 stands
    // alone at 37. Names repeat every 13 items (i0, i13, i26 and i39 are all "Item 0"), and every
    // fourth item starts completed. The steps of the reload test lean on these numbers, for
    // example on i0 being completed and i1 open.
    Household() {
        // Minutes repeat (items added together), categories repeat by name, one is not loaded
        // (cx "Gone"), another not loaded under a second name (cy "Lost"), some have none.
        const char *categoryOf[] = {"c0", "c1", "", "c2", "c3", "cx", "c1", "", "cy", "c0"};
        for (int n = 0; n < 40; ++n) {
            const QString category = QString::fromLatin1(categoryOf[n % 10]);
            add(QStringLiteral("i%1").arg(n), QStringLiteral("Item %1").arg((n * 7) % 13), 50 - n / 3, category,
                n % 4 == 0);
        }
    }

    // Two ids share the name "Fruit" with the orders 1 and 3, so grouping by name and sorting by
    // order are tested against each other. The ids cx, cy and cn must stay out of this list, since
    // they play the categories that are not loaded.
    static QList<ShoppingListCategory> categories() {
        return {category(QStringLiteral("c0"), QStringLiteral("Fruit"), 1),
                category(QStringLiteral("c1"), QStringLiteral("Bread"), 0),
                category(QStringLiteral("c2"), QStringLiteral("Fruit"), 3),
                category(QStringLiteral("c3"), QStringLiteral("Dairy"), 2)};
    }

    // A new item goes before the items no newer than it (the backend's newest-first order).
    void add(const QString &id, const QString &content, int minute, const QString &category, bool completed = false) {
        ShoppingListItem::Fields f;
        f.id = id;
        f.groupId = QStringLiteral("g");
        f.content = content;
        f.isCompleted = completed;
        setCategory(f, category);
        f.createdAt = Timestamp::utc(2024, 6, 1, 9, minute);
        f.updatedAt = f.createdAt;
        // The search stops at the first row of the same minute or older, so within a minute the
        // later addition comes first: the list starts i2, i1, i0, i5, i4, i3. With no such row it
        // gives end() and the item is appended.
        const auto at = std::find_if(_rows.begin(), _rows.end(), [&](const auto &r) { return r.createdAt <= f.createdAt; });
        _rows.insert(at, f);
    }
    // The row is edited where it stands, so an edit must leave createdAt alone or the newest-first
    // order breaks. The update time is set after the edit and is the same for every change. An
    // unknown id changes nothing.
    void change(const QString &id, const std::function<void(ShoppingListItem::Fields &)> &edit) {
        for (auto &row : _rows) {
            if (row.id == id) {
                edit(row);
                row.updatedAt = Timestamp::utc(2024, 6, 2, 9, 0);
            }
        }
    }
    void remove(const QString &id) { _rows.removeIf([&](const auto &row) { return row.id == id; }); }

    // Sets id and name together so that they cannot disagree; an empty id clears both. An id
    // missing from the table would get an empty name, so a new category has to be added here
    // first.
    static void setCategory(ShoppingListItem::Fields &f, const QString &category) {
        static const QHash<QString, QString> names{{QStringLiteral("c0"), QStringLiteral("Fruit")},
                                                   {QStringLiteral("c1"), QStringLiteral("Bread")},
                                                   {QStringLiteral("c2"), QStringLiteral("Fruit")},
                                                   {QStringLiteral("c3"), QStringLiteral("Dairy")},
                                                   {QStringLiteral("cx"), QStringLiteral("Gone")},
                                                   {QStringLiteral("cy"), QStringLiteral("Lost")},
                                                   {QStringLiteral("cn"), QStringLiteral("New")}};
        f.categoryId = category.isEmpty() ? std::nullopt : std::optional(category);
        f.categoryName = category.isEmpty() ? std::nullopt : std::optional(names.value(category));
    }

    // Every item a new instance, as a read from the backend gives them.
    QList<ShoppingListItem> read() const {
        QList<ShoppingListItem> items;
        for (const auto &row : _rows) items.append(ShoppingListItem(row));
        return items;
    }

private:
    QList<ShoppingListItem::Fields> _rows;
};

// Turns the lists into one text so that two results can be compared at once. It holds ids, group
// names and a "*" for the group without a category; changes to an item show only through its place
// in the lists.
QString shape(const ShoppingOrdering::Lists &lists) {
    QStringList groups;
    for (const auto &g : lists.groups) {
        groups.append(g.name + (g.uncategorized ? QStringLiteral("*") : QString()) + QLatin1Char(':') + ids(g.items));
    }
    // The four texts go in with a single arg() call, so a percent sign in a group name would not
    // be taken for a placeholder.
    return QStringLiteral("filtered %1\nopen %2\ncompleted %3\ngroups %4")
        .arg(ids(lists.filtered), ids(lists.open), ids(lists.completed), groups.join(QLatin1Char(' ')));
}

} // namespace

class ShoppingStateTest : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pieces>("expected");
        // Newline and comma both separate, and blanks around the parts are dropped: the last
        // piece, " Eggs ? 6 pack", gives the name "Eggs" and the note "6 pack".
        QTest::newRow("lines and comma with a note")
            << QStringLiteral("Milk\nBread, Eggs ? 6 pack")
            << Pieces{item(QStringLiteral("Milk")), item(QStringLiteral("Bread")),
                      item(QStringLiteral("Eggs"), QStringLiteral("6 pack"))};
        // With nothing after the mark there is no note, so the mark stays part of the name.
        QTest::newRow("trailing question mark") << QStringLiteral("Eggs?") << Pieces{item(QStringLiteral("Eggs?"))};
        QTest::newRow("trailing question mark after blank")
            << QStringLiteral("Eggs ?") << Pieces{item(QStringLiteral("Eggs ?"))};
        QTest::newRow("full-width question mark note")
            << QStringLiteral("卵？6個") << Pieces{item(QStringLiteral("卵"), QStringLiteral("6個"))};
        // The note runs from the first mark to the second; what follows the second is lost.
        QTest::newRow("second note dropped")
            << QStringLiteral("Eggs?6?cheap") << Pieces{item(QStringLiteral("Eggs"), QStringLiteral("6"))};
        // The part right after the first mark decides. It is blank here, so the whole piece stays
        // as typed, and the "x" further on does not become the note.
        QTest::newRow("blank second part keeps the piece")
            << QStringLiteral("Eggs? ?x") << Pieces{item(QStringLiteral("Eggs? ?x"))};
        QTest::newRow("empty second part keeps the piece")
            << QStringLiteral("Eggs??x") << Pieces{item(QStringLiteral("Eggs??x"))};
        // Without a name the piece is dropped; the note must not become an item of its own.
        QTest::newRow("note without name") << QStringLiteral("?6 pack") << Pieces{};
        QTest::newRow("only separators") << QStringLiteral("\n,,\n 、 \n") << Pieces{};
        // The carriage return left before each newline must not end up in the name, and the last
        // newline must not add an empty item.
        QTest::newRow("carriage returns")
            << QStringLiteral("Milk\r\nBread\r\n") << Pieces{item(QStringLiteral("Milk")), item(QStringLiteral("Bread"))};
        QTest::newRow("ideographic comma")
            << QStringLiteral("牛乳、パン") << Pieces{item(QStringLiteral("牛乳")), item(QStringLiteral("パン"))};
        // Among the East Asian marks the ideographic comma separates but this one does not, so the
        // text stays one item.
        QTest::newRow("full-width comma is no separator")
            << QStringLiteral("Milk，Eggs") << Pieces{item(QStringLiteral("Milk，Eggs"))};
        QTest::newRow("semicolon is no separator")
            << QStringLiteral("Milk; Eggs") << Pieces{item(QStringLiteral("Milk; Eggs"))};
        QTest::newRow("symbols kept")
            << QStringLiteral("Tea (\"green\") 100%") << Pieces{item(QStringLiteral("Tea (\"green\") 100%"))};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(Pieces, expected);
        QCOMPARE(ShoppingText::split(text), expected);
    }

    void refusesWhatCannotBeStored() {
        // There is no separator in the 5000 characters, so they form one piece, and its length is
        // what must be refused.
        const QString paste(5000, QLatin1Char('x'));
        const Pieces one = ShoppingText::split(paste);
        QCOMPARE(one.size(), 1);
        QVERIFY(ShoppingText::problem(one).has_value());

        // The same length in short lines is fine: it becomes many items.
        QStringList lines;
        // Each line is padded to 32 characters, so 150 lines and the 149 newlines between them
        // make 4949 characters, close to the paste above.
        for (int i = 0; i < 150; ++i) lines.append(QStringLiteral("item %1 ").arg(i).leftJustified(32, QLatin1Char('.')));
        const Pieces many = ShoppingText::split(lines.join(QLatin1Char('\n')));
        QCOMPARE(many.size(), 150);
        QVERIFY(!ShoppingText::problem(many).has_value());

        // The trailing comma adds nothing, so this is 201 pieces named "a". Each is short, so it
        // is their number that is refused, while the 150 above pass; equal names have to count one
        // by one for this.
        QVERIFY(ShoppingText::problem(ShoppingText::split(QStringLiteral("a,").repeated(201))).has_value());

        const auto records = ShoppingText::toRecords(ShoppingText::split(QStringLiteral("Eggs")), QStringLiteral("g"),
                                                     QStringLiteral("m"), std::nullopt);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().memo(), std::nullopt);
        QCOMPARE(records.first().createdById(), QStringLiteral("m"));
        QVERIFY(!records.first().completed());
        // A piece has no id, so toRecords must supply one. Its value cannot be known beforehand,
        // so just the length is checked.
        QCOMPARE(records.first().id().size(), 36);
    }

    void orders_data() {
        // The order travels as an int and is cast back in the test, which spares declaring the
        // enum as a meta type.
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // a: Apple in c2 (order 2), b: apple in c0 (order 0), c: Banana no category, d: Apple in
        // the unloaded category cx (999), e: Cherry in c0 done.
        QTest::newRow("created") << int(ShoppingListSortType::createdAt) << QString() << QStringLiteral("d,c,b,a,e");
        // Capitals sort before small letters, so "apple" comes after "Banana". The two "Apple"
        // items tie and the newer d goes first. The completed e is last in each order, although it
        // is the newest and its category has order 0.
        QTest::newRow("kana") << int(ShoppingListSortType::kana) << QString() << QStringLiteral("d,a,c,b,e");
        QTest::newRow("category") << int(ShoppingListSortType::category) << QString() << QStringLiteral("b,a,d,c,e");
        QTest::newRow("category filtered") << int(ShoppingListSortType::category) << QStringLiteral("c0")
                                           << QStringLiteral("b,e");
    }
    void orders() {
        QFETCH(int, sort);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        // The rows are listed oldest first, so the expected newest-first results cannot come from
        // leaving the input as it is.
        const QList<ShoppingListItem> items{
            row(QStringLiteral("a"), QStringLiteral("Apple"), 1, QStringLiteral("c2"), QStringLiteral("Two")),
            row(QStringLiteral("b"), QStringLiteral("apple"), 2, QStringLiteral("c0"), QStringLiteral("Zero")),
            row(QStringLiteral("c"), QStringLiteral("Banana"), 3),
            row(QStringLiteral("d"), QStringLiteral("Apple"), 4, QStringLiteral("cx"), QStringLiteral("Gone")),
            row(QStringLiteral("e"), QStringLiteral("Cherry"), 5, QStringLiteral("c0"), QStringLiteral("Zero"), true)};
        const QList<ShoppingListCategory> categories{category(QStringLiteral("c0"), QStringLiteral("Zero"), 0),
                                                     category(QStringLiteral("c2"), QStringLiteral("Two"), 2)};
        // An empty text in the table means no category is selected and is passed on as nullopt,
        // which keeps the items of all categories.
        const auto out = ShoppingOrdering::filtered(items, categories,
                                                    selected.isEmpty() ? std::nullopt : std::optional(selected),
                                                    ShoppingListSortType(sort));
        QCOMPARE(ids(out), expected);
    }

    void grouping() {
        // The category named "未分類" has order 2, ahead of the 999 of an unknown one, so its group
        // can come last only through the rule for items without a category.
        const QList<ShoppingListCategory> categories{category(QStringLiteral("c0"), QStringLiteral("Fruit"), 1),
                                                     category(QStringLiteral("c1"), QStringLiteral("Fruit"), 3),
                                                     category(QStringLiteral("c2"), QStringLiteral("Bread"), 0),
                                                     category(QStringLiteral("c3"), QStringLiteral("未分類"), 2)};
        const QList<ShoppingListItem> open{
            row(QStringLiteral("a"), QStringLiteral("A"), 1, QStringLiteral("c0"), QStringLiteral("Fruit")),
            row(QStringLiteral("n"), QStringLiteral("N"), 2),
            row(QStringLiteral("b"), QStringLiteral("B"), 3, QStringLiteral("c1"), QStringLiteral("Fruit")),
            row(QStringLiteral("c"), QStringLiteral("C"), 4, QStringLiteral("c2"), QStringLiteral("Bread")),
            row(QStringLiteral("u"), QStringLiteral("U"), 5, QStringLiteral("c3"), QStringLiteral("未分類")),
            row(QStringLiteral("x"), QStringLiteral("X"), 6, QStringLiteral("cx"), QStringLiteral("Gone"))};
        // Only the order by category splits the items into several groups. Bread (0) comes before
        // Fruit (1 and 3), then Gone (999). Within a group the items keep the order of the list
        // passed in, as in "a,b" and "n,u".
        const auto groups = ShoppingOrdering::grouped(open, categories, ShoppingListSortType::category);
        QStringList shape;
        for (const auto &g : groups) shape.append(g.name + (g.uncategorized ? QStringLiteral("*") : QString()) +
                                                  QLatin1Char(':') + ids(g.items));
        // Groups go by name: same-named categories share one, and a category named "未分類" shares
        // the group of the items without a category, which comes last; unknown names sort as 999.
        QCOMPARE(shape.join(QLatin1Char(' ')), QStringLiteral("Bread:c Fruit:a,b Gone:x 未分類*:n,u"));

        // The other orders give exactly one group holding everything, even for an empty list. The
        // size is checked first because first() needs a list that is not empty.
        for (const auto sort : {ShoppingListSortType::createdAt, ShoppingListSortType::kana}) {
            const auto all = ShoppingOrdering::grouped({}, categories, sort);
            QCOMPARE(all.size(), 1);
            QVERIFY(all.first().all);
            QCOMPARE(all.first().name, ShoppingOrdering::kAll);
        }
    }

    // A reload after ticks, edits, deletes and adds: the lists taken from the previous ones are
    // exactly the lists worked out afresh, in every order and with a category selected, also when
    // a change makes a new group, when items are equal in the order (the loaded order decides) and
    // when groups are equal in the categories' order (their first item decides).
    void reloadsGiveWhatAFreshDerivationGives_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("selected");
        // Each order gets two rows, one with all categories and one with c0 selected, so the whole
        // chain of steps runs six times.
        for (const auto &[sort, name] : {std::pair{ShoppingListSortType::createdAt, "created"},
                                         std::pair{ShoppingListSortType::kana, "kana"},
                                         std::pair{ShoppingListSortType::category, "category"}}) {
            QTest::newRow(name) << int(sort) << QString();
            QTest::newRow(qPrintable(QStringLiteral("%1, c0 selected").arg(QLatin1String(name))))
                << int(sort) << QStringLiteral("c0");
        }
    }
    void reloadsGiveWhatAFreshDerivationGives() {
        QFETCH(int, sort);
        QFETCH(QString, selected);
        const std::optional<QString> categoryId = selected.isEmpty() ? std::nullopt : std::optional(selected);
        // The steps below hold this by reference, which works because they are run before the
        // function returns.
        const auto tick = [](ShoppingListItem::Fields &f) { f.isCompleted = !f.isCompleted; };
        // The steps run in sequence on one household, and some need an earlier one. i6 is deleted
        // before n2 is added, so n2 shares the name "Item 3" with i19, i32 and n1. i13 alone forms
        // the group "New" until a later step removes it. With c0 selected, moving i9 to c3 takes
        // it out of the lists.
        const QList<std::pair<QString, std::function<void(Household &)>>> steps{
            {QStringLiteral("tick an open item"), [&](Household &h) { h.change(QStringLiteral("i1"), tick); }},
            {QStringLiteral("tick it back"), [&](Household &h) { h.change(QStringLiteral("i1"), tick); }},
            {QStringLiteral("tick a completed item"), [&](Household &h) { h.change(QStringLiteral("i0"), tick); }},
            {QStringLiteral("tick the oldest"), [&](Household &h) { h.change(QStringLiteral("i39"), tick); }},
            {QStringLiteral("rename"),
             [](Household &h) { h.change(QStringLiteral("i5"), [](auto &f) { f.content = QStringLiteral("Aaa"); }); }},
            {QStringLiteral("nothing changed"), [](Household &) {}},
            {QStringLiteral("delete"), [](Household &h) { h.remove(QStringLiteral("i6")); }},
            {QStringLiteral("add newest"),
             [](Household &h) { h.add(QStringLiteral("n1"), QStringLiteral("Item 3"), 59, QStringLiteral("c0")); }},
            {QStringLiteral("add equal to others"),
             [](Household &h) { h.add(QStringLiteral("n2"), QStringLiteral("Item 3"), 45, QStringLiteral("c2")); }},
            {QStringLiteral("add without category"),
             [](Household &h) { h.add(QStringLiteral("n3"), QStringLiteral("Item 1"), 30, QString()); }},
            {QStringLiteral("move to another category"),
             [](Household &h) { h.change(QStringLiteral("i9"), [](auto &f) { Household::setCategory(f, QStringLiteral("c3")); }); }},
            {QStringLiteral("a new group"),
             [](Household &h) { h.change(QStringLiteral("i13"), [](auto &f) { Household::setCategory(f, QStringLiteral("cn")); }); }},
            {QStringLiteral("empty a group"),
             [](Household &h) {
                 // Removes i3, i13, i23 and i33; from n = 4 on the ids, such as i43, do not exist
                 // and nothing happens. With i13 the group "New" disappears.
                 for (int n = 0; n < 40; ++n) h.remove(QStringLiteral("i%1").arg(n * 10 + 3));
             }},
            {QStringLiteral("the unloaded categories' first items change"),
             [&](Household &h) {
                 // Gone and Lost both sort as 999, so their first open items decide which comes
                 // first. Before, these are i5 (minute 49) and i18 (44). With i5 done and i8 open
                 // again they are i15 (45) and i8 (48), so the two groups change places.
                 h.change(QStringLiteral("i5"), tick);
                 h.change(QStringLiteral("i8"), tick);
             }},
            {QStringLiteral("many at once"),
             [&](Household &h) {
                 // Ticks the even numbers, which are 19 items because i6 is already deleted. Open
                 // ones become completed and completed ones open in the same reload.
                 for (int n = 0; n < 40; n += 2) h.change(QStringLiteral("i%1").arg(n), tick);
             }},
            {QStringLiteral("tick after many"), [&](Household &h) { h.change(QStringLiteral("i11"), tick); }}};

        Household household;
        const auto categories = Household::categories();
        QList<ShoppingListItem> loaded = household.read();
        auto lists = ShoppingOrdering::derive(loaded, categories, categoryId, ShoppingListSortType(sort));
        for (const auto &[what, step] : steps) {
            step(household);
            // Must come before rederive: the new read is all new instances, and this puts the
            // previous ones back where an item did not change.
            loaded = ShoppingOrdering::keepUnchanged(loaded, household.read());
            const auto next =
                ShoppingOrdering::rederive(&lists, loaded, categories, categoryId, ShoppingListSortType(sort));
            // Reads the household again and uses neither the kept instances nor the previous
            // lists, so it is an independent answer to compare with.
            const auto fresh =
                ShoppingOrdering::derive(household.read(), categories, categoryId, ShoppingListSortType(sort));
            // All steps run within one data row, so a failed comparison would not tell which step
            // it was; the warning names it before QCOMPARE returns.
            if (shape(next) != shape(fresh)) qWarning().noquote() << "after" << what;
            QCOMPARE(shape(next), shape(fresh));
            // The next step starts from this result and not from the fresh one, so the lists are
            // carried through the whole chain.
            lists = next;
        }
    }

    // A reload shares the unchanged items' instances with the previous one; a changed item, and
    // every item after a reload that changed many, is the new read.
    void reloadKeepsUnchangedInstances() {
        Household household;
        const QList<ShoppingListItem> before = household.read();
        // Of the 40 items one is changed and one removed, which leaves 39 with 38 unchanged.
        household.change(QStringLiteral("i2"), [](auto &f) { f.content = QStringLiteral("Changed"); });
        household.remove(QStringLiteral("i7"));
        QList<ShoppingListItem> replaced;
        const QList<ShoppingListItem> after = ShoppingOrdering::keepUnchanged(before, household.read(), &replaced);
        QCOMPARE(after, household.read());
        // The list gets one entry for each item whose previous instance was kept, 38 of 39, so it
        // does not count the changed ones.
        QCOMPARE(replaced.size(), after.size() - 1);
        for (const ShoppingListItem &item : after) {
            // Nothing was added since the first read, so each id is found and the iterator may be
            // dereferenced below.
            const auto old = std::find_if(before.cbegin(), before.cend(), [&](const auto &b) { return b.id() == item.id(); });
            // Compares addresses, not values: two items share an instance when fields() refers to
            // the same object. That must hold for every item but i2.
            QCOMPARE(&old->fields() == &item.fields(), item.id() != QStringLiteral("i2"));
        }

        // A second household holds the same data, so each item has an equal one in the first read
        // and only the address can tell them apart. Turning the list by 20 places puts i18 first
        // and moves every item, which must count as a reload that changed many although no item's
        // content differs.
        const QList<ShoppingListItem> other = Household().read();
        QList<ShoppingListItem> shifted = other;
        std::rotate(shifted.begin(), shifted.begin() + 20, shifted.end());
        const QList<ShoppingListItem> kept = ShoppingOrdering::keepUnchanged(before, shifted);
        QVERIFY(&kept.first().fields() == &shifted.first().fields());
    }
};

// No application object is created: the rules under test are plain functions and need no event
// loop.
QTEST_APPLESS_MAIN(ShoppingStateTest)
#include "shopping_state_test.moc"
