#include "ui/widget/todo/category_manage_dialog.h"

#include "i18n/locale_settings.h"
#include "state/todo/category_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/widget/todo/category_edit_dialog.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// An empty id means create, any other id renames. This is a plain function returning a task:
// turned into a coroutine, it would keep a reference to `name` after the calling lambda's
// parameter is gone.
QCoro::Task<bool> writeTodoCategory(ProviderContainer *container, const QString &id, const QString &name) {
    auto &notifier = container->notifier(categoryNotifierProvider);
    return categoryWriteThen(id.isEmpty() ? notifier.createCategory(name) : notifier.updateCategory(id, name),
                             [container] { container->invalidate(todoCategoriesProvider); });
}

// Texts are given as functions, so each call takes the translation current at that time.
CategoryManager::Config todoCategoryManager() {
    CategoryManager::Config config;
    config.names = u"category"_s;
    config.add = CategoryManager::AddButton::headerText;
    config.emptyIcon = u"category"_s;
    config.handle = CategoryManager::Handle::trailing;
    config.title = [] { return t().common().categoryManagement(); };
    config.addLabel = [] { return t().common().add(); };
    config.emptyText = [] { return t().todo().categoryEmpty(); };
    config.emptyAddLabel = [] { return t().todo().addCategory(); };
    config.errorText = [](const QString &error) { return t().error().prefix() + error; };
    config.deleteTitle = [] { return t().todo().deleteCategory(); };
    config.deleteMessage = [](const CategoryEntry &entry) { return t().todo().deleteCategoryConfirm(entry.name); };
    config.watch = [](WidgetRef &ref, std::function<void()> render) { ref.watch(todoCategoriesProvider, std::move(render)); };
    config.read = [](WidgetRef &ref) {
        return CategoryListState::of(ref.read(todoCategoriesProvider),
                                     [](const TodoCategory &c) { return CategoryEntry::named(c.id(), c.name()); });
    };
    config.editor = [](ProviderContainer &container, const std::optional<CategoryEntry> &entry, QWidget *parent) {
        const std::optional<TodoCategory> category =
            entry ? CategoryListState::recordOf(container.read(todoCategoriesProvider), entry->id) : std::nullopt;
        const QString id = entry ? entry->id : QString();
        // The container is captured by address and the id by value, because the save handler runs
        // after this function has returned. The container must therefore outlive the dialog.
        return new CategoryEditDialog(
            category, [c = &container, id](QString name) { return writeTodoCategory(c, id, name); }, parent);
    };
    // Unlike writeTodoCategory(), this attaches no reload of its own; the reload for deletions is
    // in afterDelete.
    config.remove = [](ProviderContainer *container, CategoryEntry entry) {
        return categoryWriteUntold(container->notifier(categoryNotifierProvider).deleteCategory(entry.id));
    };
    // The todos of a deleted category become uncategorised: the page's list reloads too.
    config.afterDelete = [](WidgetRef &ref) {
        ref.invalidate(todoCategoriesProvider);
        ref.invalidate(filteredTodosProvider);
        ref.invalidate(todosProvider);
    };
    return config;
}

} // namespace

CategoryManageDialog::CategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : CategoryManager(container, todoCategoryManager(), parent) {
    setObjectName(u"categoryManageDialog"_s);
}

QCoro::Task<void> showCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    QPointer<CategoryManageDialog> dialog = new CategoryManageDialog(container, parent);
    // open() returns at once and the coroutine resumes on finished. Awaiting anything else between
    // the two lines could let the dialog close unnoticed.
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
}

} // namespace kivelo
