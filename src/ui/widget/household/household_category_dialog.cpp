/*
 * Adapts the general category manager and category editor to household expenses and incomes, with
 * isExpense choosing the side throughout. The two dialog classes add little: their behaviour lies
 * in Config objects full of callbacks that are handed to the base constructors. Lists are read
 * from providers, while writes go to the household data source as coroutines that end in an error
 * text, or in nullopt on success. After a change the affected providers must be invalidated;
 * saving does this itself, whereas deleting and reordering leave it to the afterDelete and
 * afterReorder hooks.
 */
#include "ui/widget/household/household_category_dialog.h"

#include "data/household_data_source.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "state/household/household_state.h"

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The category list and the monthly figures of one kind are invalidated together, so that they do
// not disagree; the other kind is left alone.
void invalidateHouseholdKind(ProviderContainer &container, bool isExpense) {
    if (isExpense) {
        container.invalidate(expenseCategoriesProvider);
        container.invalidate(monthlyExpensesAndBudgetsProvider);
    } else {
        container.invalidate(incomeCategoriesProvider);
        container.invalidate(monthlyIncomesAndBudgetsProvider);
    }
}

// Awaits a write of the data source (kept alive meanwhile), which throws when it fails.
template<typename Source>
QCoro::Task<CategoryWriteResult> householdWrite([[maybe_unused]] Source source, QCoro::Task<void> write) {
    // An exception inside the task is rethrown where it is awaited, so the co_await has to stand
    // within the try.
    try {
        co_await write;
    } catch (...) {
        co_return t().error().generic(Exception::textOf(std::current_exception()));
    }
    co_return std::nullopt;
}

// A new category goes after the book's current ones: its sort order is their count.
QCoro::Task<void> createHouseholdCategory(ProviderContainer *container, bool isExpense, CategoryDraft draft) {
    auto source = container->read(householdDataSourceProvider);
    // Read once before the first await, so counting and creating use the same book even if the
    // setting changes in between.
    const bool isGroup = container->read(useGroupHouseholdProvider);
    int count = 0;
    if (isExpense) {
        QCoro::Task<QList<ExpenseCategory>> current = source->fetchExpenseCategories(isGroup);
        // Positions start at 0, so with three categories present the new one gets 3. The count is
        // fetched from the data source, not taken from the list on screen.
        count = int((co_await current).size());
        QCoro::Task<void> write = source->createExpenseCategory(draft.emoji, draft.name, count, isGroup, draft.newId);
        co_await write;
    } else {
        QCoro::Task<QList<IncomeCategory>> current = source->fetchIncomeCategories(isGroup);
        count = int((co_await current).size());
        QCoro::Task<void> write = source->createIncomeCategory(draft.emoji, draft.name, count, isGroup, draft.newId);
        co_await write;
    }
}

// Only name and emoji are sent. The id and draft are taken by value because they must live on in
// the coroutine while it is suspended.
QCoro::Task<void> updateHouseholdCategory(ProviderContainer *container, bool isExpense, QString id, CategoryDraft draft) {
    auto source = container->read(householdDataSourceProvider);
    QCoro::Task<void> write = isExpense ? source->updateExpenseCategory(id, draft.name, draft.emoji)
                                        : source->updateIncomeCategory(id, draft.name, draft.emoji);
    co_await write;
}

// An id means an update, none means a new category. The container is passed to householdWrite as
// the object to hold, since the inner coroutines keep the data source in their own frames.
QCoro::Task<CategoryWriteResult> saveHouseholdCategory(ProviderContainer *container, bool isExpense,
                                                       std::optional<QString> id, CategoryDraft draft) {
    QCoro::Task<CategoryWriteResult> write =
        householdWrite(container, id ? updateHouseholdCategory(container, isExpense, *id, std::move(draft))
                          : createHouseholdCategory(container, isExpense, std::move(draft)));
    const CategoryWriteResult failure = co_await write;
    // After a failure nothing was reported as written, so the providers keep their values and only
    // the text goes back.
    if (!failure) invalidateHouseholdKind(*container, isExpense);
    co_return failure;
}

// Every category of the reordered list takes its new position as its sort order.
QCoro::Task<CategoryWriteResult> reorderExpenseCategories(ProviderContainer *container, int from, int gap) {
    const auto *shown = container->read(expenseCategoriesProvider).valueOrNull();
    auto order = shown ? CategoryManager::moved(*shown, from, gap) : std::nullopt;
    // No loaded list, or no new order from moved, ends without a write and counts as success.
    if (!order) co_return std::nullopt;
    // All categories are renumbered, not just the moved one: if the new order is C, A, B, they get
    // 0, 1 and 2.
    for (qsizetype i = 0; i < order->size(); ++i) {
        ExpenseCategory::Changes place;
        place.sortOrder = int(i);
        (*order)[i] = order->at(i).copyWith(place);
    }
    auto source = container->read(householdDataSourceProvider);
    QCoro::Task<CategoryWriteResult> write = householdWrite(source, source->updateExpenseCategorySortOrder(*order));
    co_return co_await write;
}

// Serves both kinds, which offer the same getters. A missing emoji and an empty one are treated
// alike.
template<typename Category>
CategoryEntry householdEntry(const Category &category, const QString &defaultEmoji) {
    CategoryEntry entry = CategoryEntry::named(category.id(), category.name());
    // The default mark is only shown; nothing is written for it.
    entry.emoji = category.emoji() && !category.emoji()->isEmpty() ? *category.emoji() : defaultEmoji;
    return entry;
}

// The callbacks run after this function has returned, so they capture isExpense by value. Texts
// are callbacks too, which means they are looked up when asked for and follow the language then in
// use.
CategoryManager::Config householdCategoryManager(bool isExpense) {
    CategoryManager::Config config;
    config.names = u"householdCategory"_s;
    config.add = CategoryManager::AddButton::belowTitle;
    // Handle and reorder callback belong together: expenses have both, incomes neither.
    config.handle = isExpense ? CategoryManager::Handle::trailing : CategoryManager::Handle::none;
    config.title = [isExpense] {
        return isExpense ? t().household().expense().categoryManagement() : t().household().income().categoryManagement();
    };
    config.addLabel = [] { return t().household().category().add(); };
    config.emptyText = [] { return t().household().category().empty(); };
    // The error's own text is ignored in favour of one general message.
    config.errorText = [](const QString &) { return t().error().loadFailed(); };
    config.deleteTitle = [] { return t().household().category().delete_(); };
    config.deleteMessage = [isExpense](const CategoryEntry &entry) {
        return isExpense ? t().household().category().deleteConfirm(entry.name)
                         : t().household().category().deleteIncomeConfirm(entry.name);
    };
    config.watch = [isExpense](WidgetRef &ref, std::function<void()> render) {
        // render is copied here and moved only in the second watch; moving it here would leave the
        // second one with an empty function.
        ref.watch(useGroupHouseholdProvider, render);
        if (isExpense) {
            ref.watch(expenseCategoriesProvider, std::move(render));
        } else {
            ref.watch(incomeCategoriesProvider, std::move(render));
        }
    };
    config.read = [isExpense](WidgetRef &ref) {
        if (isExpense) {
            return CategoryListState::of(ref.read(expenseCategoriesProvider),
                                         [](const ExpenseCategory &c) { return householdEntry(c, u"💰"_s); });
        }
        return CategoryListState::of(ref.read(incomeCategoriesProvider),
                                     [](const IncomeCategory &c) { return householdEntry(c, u"💵"_s); });
    };
    config.editor = [isExpense](ProviderContainer &container, const std::optional<CategoryEntry> &entry, QWidget *parent) {
        // This stays empty when adding, and also when the record is not found in the provider's
        // current list.
        std::optional<QString> emoji;
        if (entry) {
            // The stored emoji, not the default mark shown for none.
            if (isExpense) {
                if (auto c = CategoryListState::recordOf(container.read(expenseCategoriesProvider), entry->id)) emoji = c->emoji();
            } else if (auto c = CategoryListState::recordOf(container.read(incomeCategoriesProvider), entry->id)) {
                emoji = c->emoji();
            }
        }
        return new HouseholdCategoryEditDialog(container, isExpense, entry ? std::optional<QString>(entry->id) : std::nullopt,
                                               entry ? entry->name : QString(), emoji, parent);
    };
    // A soft delete: the category's expenses or incomes stay.
    config.remove = [isExpense](ProviderContainer *container, CategoryEntry entry) {
        auto source = container->read(householdDataSourceProvider);
        // The lambda is not a coroutine itself: it reads isExpense at once and returns the task,
        // so the capture is not needed after a suspension.
        return householdWrite(source, isExpense ? source->deleteExpenseCategory(entry.id) : source->deleteIncomeCategory(entry.id));
    };
    if (isExpense) config.reorder = reorderExpenseCategories;
    config.afterDelete = [isExpense](WidgetRef &ref) { invalidateHouseholdCategories(ref, isExpense); };
    // Always the expense side, as reordering is set up for expenses only.
    config.afterReorder = [](WidgetRef &ref) { invalidateHouseholdCategories(ref, true); };
    return config;
}

// The absence of an id decides everything that differs between adding and editing: title, button
// label, emoji hint and the kind of write.
CategoryEditor::Config householdCategoryEditor(ProviderContainer &container, bool isExpense, std::optional<QString> id) {
    const bool adding = !id;
    CategoryEditor::Config config;
    config.names = u"householdCategory"_s;
    config.title = [adding, isExpense] {
        const auto &h = t().household();
        return !adding ? h.category().edit() : (isExpense ? h.expense().addCategory() : h.income().addCategory());
    };
    config.nameCaption = [] { return t().household().category().categoryName(); };
    config.saveLabel = [adding] { return adding ? t().common().add() : t().common().save(); };
    // The name is kept as typed: blanks count as a name.
    config.trimName = false;
    config.emptyNameMessage = [] { return t().validation().enterCategoryName(); };
    config.feedback = CategoryEditor::Feedback::snackBar;
    config.emojiCaption = [] { return t().household().category().emoji(); };
    if (adding) config.emojiHint = [] { return t().household().category().emojiHint(); };
    // The container is kept as a pointer, so it must outlive the dialog and a save still under
    // way.
    config.save = [c = &container, isExpense, id](CategoryDraft draft) {
        return saveHouseholdCategory(c, isExpense, id, std::move(draft));
    };
    return config;
}

} // namespace

// Entry point for code that holds a WidgetRef instead of the container; the manager's hooks above
// use it as well.
void invalidateHouseholdCategories(const WidgetRef &ref, bool isExpense) { invalidateHouseholdKind(ref.container(), isExpense); }

// The base class is built before _isExpense is set, so its configuration is made from the
// parameter, not from the member.
HouseholdCategoryManageDialog::HouseholdCategoryManageDialog(ProviderContainer &container, bool isExpense, QWidget *parent)
    : CategoryManager(container, householdCategoryManager(isExpense), parent), _isExpense(isExpense) {
    setObjectName(u"categoryManageDialog"_s);
}

// Name and emoji only prefill the draft, while the id decides between update and creation. An
// emoji of nullopt says that none is stored, which is why the manager does not pass its default
// mark here.
HouseholdCategoryEditDialog::HouseholdCategoryEditDialog(ProviderContainer &container, bool isExpense,
                                                         std::optional<QString> id, QString name,
                                                         std::optional<QString> emoji, QWidget *parent)
    : CategoryEditor(householdCategoryEditor(container, isExpense, id), CategoryDraft{name, emoji, QString(), QString(), QString()},
                     parent) {
    setObjectName(u"categoryEditDialog"_s);
}

} // namespace kivelo
