// The shopping list's pure rules: the free-text splitter (a table of the cases), the refusal of
// text that cannot be stored, the three orders with completion first, and the grouping by
// category with the items without one last.

#include "state/shopping/shopping_ordering.h"
#include "state/shopping/shopping_text.h"

#include <QtTest>

using namespace kivelo;

using Pieces = QList<ShoppingText::Piece>;
Q_DECLARE_METATYPE(Pieces)

namespace {

ShoppingText::Piece item(const QString &name, std::optional<QString> memo = std::nullopt) { return {name, memo}; }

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

QString ids(const QList<ShoppingListItem> &items) {
    QStringList out;
    for (const auto &i : items) out.append(i.id());
    return out.join(QLatin1Char(','));
}

} // namespace

class ShoppingStateTest : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pieces>("expected");
        QTest::newRow("lines and comma with a note")
            << QStringLiteral("Milk\nBread, Eggs ? 6 pack")
            << Pieces{item(QStringLiteral("Milk")), item(QStringLiteral("Bread")),
                      item(QStringLiteral("Eggs"), QStringLiteral("6 pack"))};
        QTest::newRow("trailing question mark") << QStringLiteral("Eggs?") << Pieces{item(QStringLiteral("Eggs?"))};
        QTest::newRow("trailing question mark after blank")
            << QStringLiteral("Eggs ?") << Pieces{item(QStringLiteral("Eggs ?"))};
        QTest::newRow("full-width question mark note")
            << QStringLiteral("卵？6個") << Pieces{item(QStringLiteral("卵"), QStringLiteral("6個"))};
        QTest::newRow("second note dropped")
            << QStringLiteral("Eggs?6?cheap") << Pieces{item(QStringLiteral("Eggs"), QStringLiteral("6"))};
        QTest::newRow("blank second part keeps the piece")
            << QStringLiteral("Eggs? ?x") << Pieces{item(QStringLiteral("Eggs? ?x"))};
        QTest::newRow("empty second part keeps the piece")
            << QStringLiteral("Eggs??x") << Pieces{item(QStringLiteral("Eggs??x"))};
        QTest::newRow("note without name") << QStringLiteral("?6 pack") << Pieces{};
        QTest::newRow("only separators") << QStringLiteral("\n,,\n 、 ，\n") << Pieces{};
        QTest::newRow("carriage returns")
            << QStringLiteral("Milk\r\nBread\r\n") << Pieces{item(QStringLiteral("Milk")), item(QStringLiteral("Bread"))};
        QTest::newRow("ideographic comma")
            << QStringLiteral("牛乳、パン") << Pieces{item(QStringLiteral("牛乳")), item(QStringLiteral("パン"))};
        // The Chinese hint separates with it, so it separates.
        QTest::newRow("full-width comma")
            << QStringLiteral("Milk，Eggs") << Pieces{item(QStringLiteral("Milk")), item(QStringLiteral("Eggs"))};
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
        const QString paste(5000, QLatin1Char('x'));
        const Pieces one = ShoppingText::split(paste);
        QCOMPARE(one.size(), 1);
        QVERIFY(ShoppingText::problem(one).has_value());

        // The same length in short lines is fine: it becomes many items.
        QStringList lines;
        for (int i = 0; i < 150; ++i) lines.append(QStringLiteral("item %1 ").arg(i).leftJustified(32, QLatin1Char('.')));
        const Pieces many = ShoppingText::split(lines.join(QLatin1Char('\n')));
        QCOMPARE(many.size(), 150);
        QVERIFY(!ShoppingText::problem(many).has_value());

        QVERIFY(ShoppingText::problem(ShoppingText::split(QStringLiteral("a,").repeated(201))).has_value());

        const auto records = ShoppingText::toRecords(ShoppingText::split(QStringLiteral("Eggs")), QStringLiteral("g"),
                                                     QStringLiteral("m"), std::nullopt);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().memo(), std::nullopt);
        QCOMPARE(records.first().createdById(), QStringLiteral("m"));
        QVERIFY(!records.first().completed());
        QCOMPARE(records.first().id().size(), 36);
    }

    void orders_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        // a: Apple in c2 (order 2), b: apple in c0 (order 0), c: Banana no category, d: Apple in
        // the unloaded category cx (999), e: Cherry in c0 done.
        QTest::newRow("created") << int(ShoppingListSortType::createdAt) << QString() << QStringLiteral("d,c,b,a,e");
        QTest::newRow("kana") << int(ShoppingListSortType::kana) << QString() << QStringLiteral("d,a,c,b,e");
        QTest::newRow("category") << int(ShoppingListSortType::category) << QString() << QStringLiteral("b,a,d,c,e");
        QTest::newRow("category filtered") << int(ShoppingListSortType::category) << QStringLiteral("c0")
                                           << QStringLiteral("b,e");
    }
    void orders() {
        QFETCH(int, sort);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        const QList<ShoppingListItem> items{
            row(QStringLiteral("a"), QStringLiteral("Apple"), 1, QStringLiteral("c2"), QStringLiteral("Two")),
            row(QStringLiteral("b"), QStringLiteral("apple"), 2, QStringLiteral("c0"), QStringLiteral("Zero")),
            row(QStringLiteral("c"), QStringLiteral("Banana"), 3),
            row(QStringLiteral("d"), QStringLiteral("Apple"), 4, QStringLiteral("cx"), QStringLiteral("Gone")),
            row(QStringLiteral("e"), QStringLiteral("Cherry"), 5, QStringLiteral("c0"), QStringLiteral("Zero"), true)};
        const QList<ShoppingListCategory> categories{category(QStringLiteral("c0"), QStringLiteral("Zero"), 0),
                                                     category(QStringLiteral("c2"), QStringLiteral("Two"), 2)};
        const auto out = ShoppingOrdering::filtered(items, categories,
                                                    selected.isEmpty() ? std::nullopt : std::optional(selected),
                                                    ShoppingListSortType(sort));
        QCOMPARE(ids(out), expected);
    }

    void grouping() {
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
        const auto groups = ShoppingOrdering::grouped(open, categories, ShoppingListSortType::category);
        QStringList shape;
        for (const auto &g : groups) shape.append(g.name + (g.uncategorized ? QStringLiteral("*") : QString()) +
                                                  QLatin1Char(':') + ids(g.items));
        // Same-named categories share a group; a category that is itself named "未分類" stays apart
        // from the items without a category, which come last; unknown names sort as 999.
        QCOMPARE(shape.join(QLatin1Char(' ')), QStringLiteral("Bread:c Fruit:a,b 未分類:u Gone:x 未分類*:n"));

        for (const auto sort : {ShoppingListSortType::createdAt, ShoppingListSortType::kana}) {
            const auto all = ShoppingOrdering::grouped({}, categories, sort);
            QCOMPARE(all.size(), 1);
            QVERIFY(all.first().all);
            QCOMPARE(all.first().name, ShoppingOrdering::kAll);
        }
    }
};

QTEST_APPLESS_MAIN(ShoppingStateTest)
#include "shopping_state_test.moc"
