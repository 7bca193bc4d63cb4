/*
 * Supplies the shared category editor and manager with what is particular to chore categories:
 * texts, colours, and the functions that read, save and delete. The base classes get these in
 * Config objects and call them as needed; the texts are functions too, so they are looked up at
 * the time of the call. The manager reads its rows from choreCategoriesProvider through
 * choreCategoryEntry(), and editing a row looks up the full record again by its id. Saving and
 * deleting go through choreCategoryNotifierProvider, and the list is invalidated afterwards.
 */
#include "ui/widget/chore/chore_category_manage_dialog.h"

#include "i18n/locale_settings.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Starting colour of a new category and of a stored one that has none. It is also an entry of
// palette(), so the preselected colour is among those offered.
const QString kDefaultChoreColor = u"#607D8B"_s;

// An id means update and no id means create, which also passes the draft's newId. The follow-up
// captures the container's pointer, so the container must outlive the write.
QCoro::Task<bool> writeChoreCategory(ProviderContainer *container, std::optional<QString> id, CategoryDraft draft) {
    auto &notifier = container->notifier(choreCategoryNotifierProvider);
    const int points = ChoreCategoryEditDialog::pointsFor(draft.points);
    return categoryWriteThen(id ? notifier.updateCategory(*id, draft.color, points, draft.name)
                                : notifier.createCategory(draft.color, points, draft.name, draft.newId),
                             [container] { container->invalidate(choreCategoriesProvider); });
}

CategoryEditor::Config choreCategoryEditor(ProviderContainer &container, std::optional<QString> id) {
    const bool adding = !id;
    CategoryEditor::Config config;
    config.names = u"choreCategory"_s;
    config.width = 348;
    config.title = [adding] { return adding ? t().chore().addCategory() : t().chore().editCategory(); };
    config.nameCaption = [] { return t().chore().categoryName(); };
    config.nameHint = [] { return t().chore().categoryNameHint(); };
    config.saveLabel = [adding] { return adding ? t().common().create() : t().common().update(); };
    config.pointsCaption = [] { return t().chore().defaultPoints(); };
    config.pointsUnit = [] { return t().chore().point().unit(); };
    config.palette = ChoreCategoryEditDialog::palette();
    config.colorCaption = [] { return t().chore().color(); };
    // The function is kept in the Config and called long after this one has returned, so it holds
    // the container by pointer and its own copy of the id.
    config.save = [c = &container, id](CategoryDraft draft) {
        // A failed write closes the dialog as a stored one does; the reloaded list shows what is stored.
        return categoryWriteUntold(writeChoreCategory(c, id, std::move(draft)));
    };
    return config;
}

// The field gets the stored name and not the localized one shown in lists, so saving without a
// change does not replace the name with a translation. Points become text because the editor works
// on text; pointsFor() turns them back into a number.
CategoryDraft choreDraft(const std::optional<ChoreCategory> &category) {
    CategoryDraft draft;
    draft.name = category ? category->name() : QString();
    draft.points =
        QString::number(category ? category->defaultPoints() : ChoreCategoryEditDialog::kFallbackPoints);
    draft.color = category && category->color() ? *category->color() : kDefaultChoreColor;
    return draft;
}

CategoryManager::Config choreCategoryManager() {
    CategoryManager::Config config;
    config.names = u"choreCategory"_s;
    config.add = CategoryManager::AddButton::footer;
    config.buttonSize = 18;
    config.deleteIcon = u"delete"_s;
    config.title = [] { return t().chore().categoryManagement(); };
    config.addLabel = [] { return t().chore().addCategory(); };
    config.emptyText = [] { return QString(); };
    config.errorText = [](const QString &error) { return t().error().generic(error); };
    config.presetBadge = [] { return t().chore().preset(); };
    config.deleteTitle = [] { return t().chore().deleteCategory(); };
    config.deleteMessage = [](const CategoryEntry &entry) { return t().chore().deleteCategoryConfirm(entry.name); };
    config.watch = [](WidgetRef &ref, std::function<void()> render) { ref.watch(choreCategoriesProvider, std::move(render)); };
    config.read = [](WidgetRef &ref) { return CategoryListState::of(ref.read(choreCategoriesProvider), choreCategoryEntry); };
    // A row holds only what the list shows, so the record is fetched by id to fill the editor.
    // Without a row there is no category, and the editor opens for adding.
    config.editor = [](ProviderContainer &container, const std::optional<CategoryEntry> &entry, QWidget *parent) {
        const auto category =
            entry ? CategoryListState::recordOf(container.read(choreCategoriesProvider), entry->id) : std::nullopt;
        return new ChoreCategoryEditDialog(container, category, parent);
    };
    config.remove = [](ProviderContainer *container, CategoryEntry entry) {
        return categoryWriteUntold(container->notifier(choreCategoryNotifierProvider).deleteCategory(entry.id));
    };
    config.afterDelete = [](WidgetRef &ref) { ref.invalidate(choreCategoriesProvider); };
    return config;
}

} // namespace

CategoryEntry choreCategoryEntry(const ChoreCategory &category) {
    CategoryEntry entry = CategoryEntry::named(category.id(), BoundedText::clip(category.localizedName(), 100));
    // A missing or unreadable colour falls back to grey, so a row has a dot in either case.
    entry.dot = ChoreView::parseColor(category.color()).value_or(UiKit::colors().gray());
    entry.detail = QString::number(category.defaultPoints()) + u"pt"_s;
    entry.fixed = category.isPreset();
    return entry;
}

const QStringList &ChoreCategoryEditDialog::palette() {
    static const QStringList colors{u"#FF9800"_s, u"#E91E63"_s, u"#2196F3"_s, u"#4CAF50"_s,
                                    u"#9C27B0"_s, u"#3F51B5"_s, u"#FF5722"_s, u"#795548"_s,
                                    kDefaultChoreColor, u"#F44336"_s, u"#00BCD4"_s, u"#8BC34A"_s};
    return colors;
}

// Spaces around the number are ignored, so " 15 " gives 15. An empty field, "abc", "2.5" or a
// number too large for an int gives 10.
int ChoreCategoryEditDialog::pointsFor(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kFallbackPoints;
}

// The category is read twice: its id selects between update and create, and its values fill the
// draft. It is therefore not moved into either call.
ChoreCategoryEditDialog::ChoreCategoryEditDialog(ProviderContainer &container, std::optional<ChoreCategory> category,
                                                 QWidget *parent)
    : CategoryEditor(choreCategoryEditor(container, category ? std::optional<QString>(category->id()) : std::nullopt),
                     choreDraft(category), parent) {}

ChoreCategoryManageDialog::ChoreCategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : CategoryManager(container, choreCategoryManager(), parent) {
    setObjectName(u"choreCategoryManageDialog"_s);
}

void showChoreCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    (new ChoreCategoryManageDialog(container, parent))->open();
}

} // namespace kivelo
