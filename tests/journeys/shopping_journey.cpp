// The shopping list as a member uses it: add an item, give it a note in its form, tick it off and
// untick it again; each change shows on its row and reaches the stand-in.

#include "journeys/journey.h"

#include "ui/widget/shopping/shopping_item_row.h"
#include "widgets/virtual_list.h"

#include <QPointer>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

class ShoppingJourney : public QObject {
    Q_OBJECT

private slots:
    void addNoteTickUntick_data() { Journey::addVariantRows(); }
    void addNoteTickUntick() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString name = journey.prefix() + QStringLiteral("oat milk");
        const QString note = QStringLiteral("the one without sugar");
        journey.atEnd(QStringLiteral("delete from public.shopping_list_todo_items where content like '%1%%'")
                          .arg(journey.prefix()));
        const QString where = QStringLiteral(" from public.shopping_list_todo_items where content = '%1'"
                                             " and deleted_at is null").arg(name);
        QVERIFY(journey.openPage(DesktopPage::shopping));

        QVERIFY(journey.click(QStringLiteral("shoppingAddButton")));
        QVERIFY(journey.waitFind(QStringLiteral("shoppingItemFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("shoppingItemNamesField"), name));
        QVERIFY(journey.click(QStringLiteral("shoppingItemSave")));
        QVERIFY(journey.waitStored(QStringLiteral("select count(*)") + where, QStringLiteral("1")));
        QVERIFY(journey.waitGone(QStringLiteral("shoppingItemFormDialog")));
        const QString id = journey.sql(QStringLiteral("select id") + where);

        // The note, in the item's own form (a click on its row).
        QWidget *row = journey.waitFind(QStringLiteral("shoppingItem_") + id);
        QVERIFY(row);
        // The list is read again after the save, the loading view standing in for it meanwhile: the
        // next click waits for the new list.
        QPointer<VirtualList> saved;
        for (QWidget *w = row; w && !saved; w = w->parentWidget()) saved = qobject_cast<VirtualList *>(w);
        QVERIFY(saved);
        QVERIFY(journey.click(row, QPoint(row->width() / 2, row->height() / 2)));
        QVERIFY(journey.waitFind(QStringLiteral("shoppingItemFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("shoppingItemMemoField"), note));
        journey.screenshot(QStringLiteral("note"));
        QVERIFY(journey.click(QStringLiteral("shoppingItemSave")));
        QVERIFY(journey.waitStored(QStringLiteral("select memo") + where, note));
        QVERIFY(journey.waitGone(QStringLiteral("shoppingItemFormDialog")));
        QVERIFY(journey.waitUntil([&] { return !saved && journey.find(QStringLiteral("shoppingList")) != nullptr; },
                                  QStringLiteral("the list read again after the save")));

        // Tick, then untick, on the row's circle; the member sees each state before the next click.
        for (const bool done : {true, false}) {
            const QString expected = done ? QStringLiteral("t") : QStringLiteral("f");
            row = journey.waitFind(QStringLiteral("shoppingItem_") + id);
            QVERIFY(row);
            QWidget *toggle = journey.findInside(row, QStringLiteral("shoppingToggle"));
            // The list is read again after the write: the loading view stands in for it meanwhile,
            // and a new list follows.
            const QPointer<VirtualList> before = qobject_cast<VirtualList *>(journey.find(QStringLiteral("shoppingList")));
            QVERIFY(before);
            // Click to the list painted with the stored state (the write answered): the row's circle
            // shows it, or the row has moved to its section out of view (ticked items go last).
            const Journey::Wait wait = journey.measure(
                done ? QStringLiteral("shopping: tick an item") : QStringLiteral("shopping: untick an item"),
                [&] { return journey.click(toggle); },
                [&] {
                    if (before) return false;
                    auto *list = qobject_cast<VirtualList *>(journey.find(QStringLiteral("shoppingList")));
                    if (list == nullptr) return false;
                    QWidget *shown = journey.find(QStringLiteral("shoppingItem_") + id);
                    auto *check = shown ? qobject_cast<ShoppingCheck *>(journey.findInside(shown, QStringLiteral("shoppingToggle"))) : nullptr;
                    return check == nullptr || (check->isDone() == done && check->isEnabled());
                });
            QVERIFY2(wait.settledMs >= 0, "the tick never settled");
            QVERIFY(journey.waitStored(QStringLiteral("select completed") + where, expected));
            QVERIFY(journey.waitUntil(
                [&] {
                    // A ticked item moves to the completed ones at the end of the list.
                    QWidget *shown = journey.find(QStringLiteral("shoppingItem_") + id);
                    if (shown == nullptr) shown = journey.scrollToFind(QStringLiteral("shoppingItem_") + id);
                    auto *check = shown ? qobject_cast<ShoppingCheck *>(journey.findInside(shown, QStringLiteral("shoppingToggle"))) : nullptr;
                    return check != nullptr && check->isDone() == done && check->isEnabled();
                },
                QStringLiteral("the row's circle to show the stored state")));
            journey.screenshot(expected == QLatin1String("t") ? QStringLiteral("ticked") : QStringLiteral("unticked"));
        }
    }
};

QTEST_MAIN(ShoppingJourney)
#include "shopping_journey.moc"
