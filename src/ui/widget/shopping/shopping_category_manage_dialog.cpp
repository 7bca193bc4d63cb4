/*
 * Fits the shared category manager and editor dialogs to shopping categories by filling their
 * config structs with texts, icons and storage calls. The manager reads its rows from
 * `shoppingCategoriesProvider`; adding, renaming, deleting and reordering go through the notifier
 * of `shoppingCategoryNotifierProvider`. The two meet only by invalidation: the rows change when
 * the list provider is invalidated and read again, so each kind of write here is paired with an
 * invalidate. The free function at the end opens the manager and waits until it is closed.
 */
#include "ui/widget/shopping/shopping_category_manage_dialog.h"

#include "i18n/locale_settings.h"
#include "state/shopping/shopping_notifiers.h"
#include "reactive/launch.h"
#include "state/shopping/shopping_state.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// One config serves both uses: `adding` only switches the title and the button text. The texts are
// lambdas, so each call looks the translation up afresh instead of keeping the language of
// construction time.
CategoryEditor::Config shoppingCategoryEditor(bool adding, ShoppingCategoryEditDialog::OnSave onSave) {
    CategoryEditor::Config config;
    config.names = u"shoppingCategory"_s;
    config.title = [adding] { return adding ? t().shopping().category().add() : t().shopping().category().edit(); };
    config.nameCaption = [] { return t().shopping().category().name(); };
    config.nameHint = [] { return t().shopping().category().name(); };
    config.saveLabel = [adding] { return adding ? t().common().add() : t().common().save(); };
    // The dialog closes with the name; the write and the reload follow, and a failure is not told
    // (the reloaded list shows what is stored).
    config.save = [onSave = std::move(onSave)](CategoryDraft draft) -> QCoro::Task<CategoryWriteResult> {
        launch(onSave(draft.name), u"ShoppingCategoryEditDialog"_s);
        co_return std::nullopt;
    };
    return config;
}

// An empty `id` stands for a category not stored yet and leads to a create; any other id is an
// update. The invalidation goes along as a callback that holds the container by pointer, so the
// container has to outlive the write.
QCoro::Task<bool> writeShoppingCategory(ProviderContainer *container, const QString &id, const QString &name) {
    auto &notifier = container->notifier(shoppingCategoryNotifierProvider);
    return categoryWriteThen(id.isEmpty() ? notifier.createCategory(name) : notifier.updateCategory(id, name),
                             [container] { container->invalidate(shoppingCategoriesProvider); });
}

// Writes the whole order as the list showed it, so the stored sort orders stay one complete order.
QCoro::Task<CategoryWriteResult> reorderShoppingCategories(ProviderContainer *container, int from, int gap) {
    // `shown` points into the provider's value, so it is used up before the coroutine first
    // suspends. With no list loaded, or no order returned by `moved`, nothing is written and no
    // error is reported.
    const auto *shown = container->read(shoppingCategoriesProvider).valueOrNull();
    const auto order = shown ? CategoryManager::moved(*shown, from, gap) : std::nullopt;
    if (!order) co_return std::nullopt;
    QCoro::Task<CategoryWriteResult> write =
        categoryWriteUntold(container->notifier(shoppingCategoryNotifierProvider).updateCategorySortOrder(*order));
    co_return co_await write;
}

CategoryManager::Config shoppingCategoryManager() {
    CategoryManager::Config config;
    config.names = u"shoppingCategory"_s;
    config.width = 440;
    config.add = CategoryManager::AddButton::headerIcon;
    config.closeInFooter = true;
    config.emptyIcon = u"folder_open"_s;
    config.deleteIcon = u"delete"_s;
    config.handle = CategoryManager::Handle::leading;
    config.title = [] { return t().common().categoryManagement(); };
    config.addLabel = [] { return t().shopping().category().newCategory(); };
    config.emptyText = [] { return t().shopping().category().empty(); };
    config.emptyAddLabel = [] { return t().shopping().category().add(); };
    config.emptyAddFilled = true;
    config.errorText = [](const QString &error) { return t().error().generic(error); };
    config.deleteTitle = [] { return t().shopping().category().delete_(); };
    config.deleteMessage = [](const CategoryEntry &entry) { return t().shopping().category().deleteConfirm(entry.name); };
    config.watch = [](WidgetRef &ref, std::function<void()> render) {
        ref.watch(shoppingCategoriesProvider, std::move(render));
    };
    // The generic manager sees only id and name; whatever needs the full record looks it up again
    // by id, as the editor below does.
    config.read = [](WidgetRef &ref) {
        return CategoryListState::of(ref.read(shoppingCategoriesProvider), [](const ShoppingListCategory &c) {
            return CategoryEntry::named(c.id(), c.name());
        });
    };
    config.editor = [](ProviderContainer &container, const std::optional<CategoryEntry> &entry, QWidget *parent) {
        const auto category =
            entry ? CategoryListState::recordOf(container.read(shoppingCategoriesProvider), entry->id) : std::nullopt;
        // Without an entry the id stays empty, which `writeShoppingCategory` takes as a create.
        // `category` serves the dialog's title and initial name, `id` the write.
        const QString id = entry ? entry->id : QString();
        // The callback runs after this function has returned, so it keeps its own copy of the id
        // and the container's address rather than the reference parameter.
        return new ShoppingCategoryEditDialog(
            category, [c = &container, id](QString name) { return writeShoppingCategory(c, id, name); },
            parent);
    };
    config.remove = [](ProviderContainer *container, CategoryEntry entry) {
        return categoryWriteUntold(container->notifier(shoppingCategoryNotifierProvider).deleteCategory(entry.id));
    };
    config.reorder = reorderShoppingCategories;
    // The deleted category's items lose it: the item list reloads too.
    config.afterDelete = [](WidgetRef &ref) {
        ref.invalidate(shoppingCategoriesProvider);
        ref.invalidate(shoppingListItemsProvider);
    };
    // A new order touches no item, so the item list is left alone, unlike after a delete.
    config.afterReorder = [](WidgetRef &ref) { ref.invalidate(shoppingCategoriesProvider); };
    return config;
}

} // namespace

// A missing category means adding: the draft then starts with an empty name, otherwise with the
// stored one. The other draft fields stay empty, as the save callback passes on nothing but the
// name.
ShoppingCategoryEditDialog::ShoppingCategoryEditDialog(std::optional<ShoppingListCategory> category, OnSave onSave,
                                                       QWidget *parent)
    : CategoryEditor(shoppingCategoryEditor(!category, std::move(onSave)),
                     CategoryDraft{category ? category->name() : QString(), std::nullopt, QString(), QString(), QString()},
                     parent) {}

ShoppingCategoryManageDialog::ShoppingCategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : CategoryManager(container, shoppingCategoryManager(), parent) {
    setObjectName(u"shoppingCategoryManageDialog"_s);
}

// Returns at once; the write runs on as a launched task, so the new order may not be stored yet
// when this call ends.
void ShoppingCategoryManageDialog::reorder(int oldIndex, int newIndex) {
    launch(reorderRows(oldIndex, newIndex), u"ShoppingCategoryManageDialog"_s);
}

QCoro::Task<void> showShoppingCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    QPointer<ShoppingCategoryManageDialog> dialog = new ShoppingCategoryManageDialog(container, parent);
    // `open()` does not block. The coroutine suspends on `finished` in the next step, before the
    // event loop can deliver the click that closes the dialog, so the signal is not missed.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
}

} // namespace kivelo
