// The shopping records: the readers' rules (defaults, truncation, failures that name the key),
// equality over the pictures' order, writing back nulls, and the input record's defaults.

#include "model/core/shopping/shopping_list_item.h"
#include "foundation/core/record_format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;

namespace {

// The row leaves out "completed" and "images", which is what the tests of the defaults rest on, so
// adding either key here would empty those tests. Each call parses the text anew, so a test may
// change its row without touching another's. A slip in the JSON text would give an empty object
// and show up as missing keys.
QJsonObject itemRow() {
    return QJsonDocument::fromJson(
        "{ "
        "\"id\": \"i1\", \"group_id\": \"g1\", \"content\": \"Milk, 2% (\\\"fresh\\\")\", \"memo\": null, "
        "\"quantity\": null, \"shopping_list_todo_category_id\": \"c1\", \"category_name\": \"Dairy\", "
        "\"inventory_item_id\": null, \"inventory_item_name\": null, "
        "\"created_at\": \"2024-06-01T09:00:00Z\", \"updated_at\": \"2024-06-01T09:30:00.5Z\", "
        "\"deleted_at\": null, \"created_by_id\": \"m1\", \"updated_by_id\": null, "
        "\"shopping_list_todo_category\": {\"id\": \"c1\", \"name\": \"Dairy\", \"sort_order\": 1} "
        "} ").object();
}

// The shopping item id matches the "i1" of itemRow(). Two pictures differ just in id, image id and
// order: picture("x", 0) gets the image id "p-x".
QJsonObject picture(const char *id, int order) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), QString::fromLatin1(id));
    o.insert(QStringLiteral("shopping_list_todo_item_id"), QStringLiteral("i1"));
    o.insert(QStringLiteral("image_id"), QStringLiteral("p-") + QString::fromLatin1(id));
    o.insert(QStringLiteral("display_order"), order);
    o.insert(QStringLiteral("created_at"), QStringLiteral("2024-06-01T09:00:00Z"));
    o.insert(QStringLiteral("updated_at"), QStringLiteral("2024-06-01T09:00:00Z"));
    return o;
}

} // namespace

// Qt Test runs each private slot as a test of its own, and a slot ending in _data supplies the
// rows for the slot of the same name. The class is declared in a .cpp file with Q_OBJECT, so the
// .moc include at the end is needed to link.
class ShoppingRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void itemDefaultsAndRoundTrip() {
        const ShoppingListItem item = ShoppingListItem::fromJson(itemRow());
        QVERIFY(!item.isCompleted());
        QVERIFY(item.images().isEmpty());
        QCOMPARE(item.quantity(), std::nullopt);
        // The text is escaped twice, once for C++ and once for JSON; what is read must hold plain
        // quotes and an untouched percent sign.
        QCOMPARE(item.content(), QStringLiteral("Milk, 2% (\"fresh\")"));
        QCOMPARE(item.categoryName(), QStringLiteral("Dairy"));

        // Written back in field order, read again equal; null stays null.
        const QJsonObject json = item.toJson().toJsonObject();
        // This number has to follow the record: a field added to or taken out of toJson() changes
        // it.
        QCOMPARE(json.keys().size(), 16);
        // A missing key would give Undefined, for which isNull() is false, so this proves the key
        // is written with a null.
        QVERIFY(json.value(QStringLiteral("memo")).isNull());
        QVERIFY(json.value(QStringLiteral("images")).toArray().isEmpty());
        QCOMPARE(ShoppingListItem::fromJson(json), item);
        QVERIFY(item.toString().startsWith(QStringLiteral("ShoppingListItem(id: i1, groupId: g1, ")));

        QJsonObject withNulls = itemRow();
        // The keys are absent in the first half of the test and null here; both must lead to the
        // same defaults.
        withNulls.insert(QStringLiteral("completed"), QJsonValue::Null);
        withNulls.insert(QStringLiteral("images"), QJsonValue::Null);
        // 2.7 tells truncation from rounding: the reader must give 2, where rounding would give 3.
        withNulls.insert(QStringLiteral("quantity"), 2.7);
        const ShoppingListItem read = ShoppingListItem::fromJson(withNulls);
        QVERIFY(!read.isCompleted());
        QVERIFY(read.images().isEmpty());
        QCOMPARE(read.quantity(), 2);
    }

    void itemReadFailures_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        // Undefined stands for "no such key": the test removes the key instead of inserting a
        // value.
        QTest::newRow("no created_at") << QStringLiteral("created_at") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("null updated_at") << QStringLiteral("updated_at") << QJsonValue(QJsonValue::Null);
        QTest::newRow("null content") << QStringLiteral("content") << QJsonValue(QJsonValue::Null);
        // Null is accepted for memo, but a value of another type must fail and not be turned into
        // text.
        QTest::newRow("memo a number") << QStringLiteral("memo") << QJsonValue(3);
        QTest::newRow("created_at no date") << QStringLiteral("created_at") << QJsonValue(QStringLiteral("soon"));
    }
    void itemReadFailures() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject row = itemRow();
        if (value.isUndefined()) row.remove(key); else row.insert(key, value);
        try {
            ShoppingListItem::fromJson(row);
            // QFAIL records the failure and returns without throwing a RecordFormatException, so
            // the catch below cannot hide it.
            QFAIL("read should fail");
        } catch (const RecordFormatException &e) {
            // The changed key doubles as the text looked for in the message, so each data row also
            // checks that the right field is blamed.
            QVERIFY2(QString::fromUtf8(e.what()).contains(key), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("ShoppingListItem")), e.what());
        }
    }

    // Both rows hold the same two pictures, each with its own display_order, and just the array
    // order differs. They compare unequal, so the reader must keep the array's order and not sort
    // by display_order.
    void picturesCompareInOrder() {
        QJsonObject a = itemRow();
        a.insert(QStringLiteral("images"), QJsonArray{picture("x", 0), picture("y", 1)});
        QJsonObject b = itemRow();
        b.insert(QStringLiteral("images"), QJsonArray{picture("y", 1), picture("x", 0)});
        const ShoppingListItem first = ShoppingListItem::fromJson(a);
        QCOMPARE(first.images().size(), 2);
        QVERIFY(!(first == ShoppingListItem::fromJson(b)));
        QCOMPARE(first, ShoppingListItem::fromJson(a));
        // Unequal records may share a hash in general; for these two to differ, the pictures'
        // order has to enter the hash.
        QVERIFY(qHash(first) != qHash(ShoppingListItem::fromJson(b)));
    }

    // A copy with no change equals the original; any field can be replaced, a nullable one cleared.
    void copyWithReplacesAnyField() {
        const ShoppingListItem item = ShoppingListItem::fromJson(itemRow());
        QCOMPARE(item.copyWith([](ShoppingListItem::Fields &) {}), item);
        // The changes go both ways: createdById goes from "m1" to none and updatedById from null
        // to "m2". The function edits the fields of the copy, and the checks below compare the
        // result with the untouched original.
        const ShoppingListItem moved = item.copyWith([](ShoppingListItem::Fields &f) {
            f.categoryId.reset();
            f.createdById.reset();
            f.updatedById = QStringLiteral("m2");
        });
        QCOMPARE(moved.categoryId(), std::nullopt);
        QCOMPARE(moved.createdById(), std::nullopt);
        QCOMPARE(moved.updatedById(), QStringLiteral("m2"));
        QCOMPARE(moved.content(), item.content());
        QVERIFY(!(moved == item));

        const ShoppingListCategory category = ShoppingListCategory::none();
        const ShoppingListCategory renamed = category.copyWith([](ShoppingListCategory::Fields &f) {
            f.groupId = QStringLiteral("g1");
            f.createdById = QStringLiteral("m1");
        });
        QCOMPARE(renamed.groupId(), QStringLiteral("g1"));
        QCOMPARE(renamed.createdById(), QStringLiteral("m1"));
        QCOMPARE(renamed.sortOrder(), 999);

        // Only content is set, so the other fields keep the defaults of Fields and memo starts out
        // empty for the copy below.
        CreateShoppingListItem::Fields f;
        f.content = QStringLiteral("Eggs");
        const CreateShoppingListItem input(f);
        QCOMPARE(input.copyWith([](CreateShoppingListItem::Fields &) {}), input);
        QCOMPARE(input.copyWith([](CreateShoppingListItem::Fields &g) { g.memo = QStringLiteral("2 packs"); }).memo(),
                 QStringLiteral("2 packs"));
    }

    void categoryReader() {
        // The order is written 2.0 to show that a whole number in decimal form reads as the
        // integer 2. Null times are accepted here, while the item reader refuses a null
        // updated_at.
        QJsonObject row = QJsonDocument::fromJson(
            "{\"id\": \"c1\", \"group_id\": \"g1\", \"name\": \"Fruit\", \"sort_order\": 2.0, "
            "\"created_at\": null, \"updated_at\": null}").object();
        const ShoppingListCategory category = ShoppingListCategory::fromJson(row);
        QCOMPARE(category.sortOrder(), 2);
        const QJsonObject json = category.toJson().toJsonObject();
        QVERIFY(json.value(QStringLiteral("created_at")).isNull());
        QVERIFY(json.value(QStringLiteral("updated_at")).isNull());
        QCOMPARE(json.value(QStringLiteral("sort_order")).toInt(), 2);
        QVERIFY(category.toString().startsWith(QStringLiteral("ShoppingListCategory(id: c1")));

        // A null order is an error; the 999 that none() carries is not put in its place.
        row.insert(QStringLiteral("sort_order"), QJsonValue::Null);
        QVERIFY_THROWS_EXCEPTION(RecordFormatException, ShoppingListCategory::fromJson(row));

        const ShoppingListCategory none = ShoppingListCategory::none();
        QCOMPARE(none.sortOrder(), 999);
        QVERIFY(none.id().isEmpty() && none.name().isEmpty());
    }

    void inputRecord() {
        CreateShoppingListItem::Fields f;
        f.id = QStringLiteral("n1");
        f.groupId = QStringLiteral("g1");
        f.content = QStringLiteral("Eggs");
        const CreateShoppingListItem input(f);
        const QJsonObject json = input.toJson().toJsonObject();
        QVERIFY(json.value(QStringLiteral("memo")).isNull());
        // toBool(true) gives true for a missing key or a value that is no boolean, so only a
        // written false passes.
        QCOMPARE(json.value(QStringLiteral("completed")).toBool(true), false);
        QVERIFY(json.value(QStringLiteral("quantity")).isNull());
        QVERIFY(json.value(QStringLiteral("inventory_item_id")).isNull());
        // The input record writes the category under "category_id", while the item's row has it
        // under "shopping_list_todo_category_id".
        QVERIFY(json.contains(QStringLiteral("category_id")));
        QVERIFY(input.toString().startsWith(QStringLiteral("CreateShoppingListItem(id: n1")));
        QCOMPARE(toString(ShoppingListSortType::kana), QStringLiteral("ShoppingListSortType.kana"));
    }
};

QTEST_GUILESS_MAIN(ShoppingRecordsTest)
#include "shopping_records_test.moc"
