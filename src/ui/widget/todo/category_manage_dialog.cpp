#include "ui/widget/todo/category_manage_dialog.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "state/todo/category_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/components/loading_view.h"
#include "ui/widget/todo/category_edit_dialog.h"
#include "ui/widget/todo/reorderable_column.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

CategoryManageDialog::CategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this) {
    setObjectName(u"categoryManageDialog"_s);
    setWindowTitle(t().common().categoryManagement());

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 12, 12);
    header->addWidget(UiKit::label(t().common().categoryManagement(), 18, QFont::Bold, AppColorSlot::label, this));
    header->addStretch();
    auto *add = UiKit::textButton(u"add"_s, t().common().add(), AppColorSlot::primary, this);
    add->setObjectName(u"categoryManageAdd"_s);
    connect(add, &QPushButton::clicked, this, [this] { launch(showAddCategoryDialog(this), u"CategoryManageDialog"_s); });
    header->addWidget(add);
    auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, this);
    close->setObjectName(u"categoryManageClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    _ref.watch(todoCategoriesProvider, [this] { render(); });
    render();
}

void CategoryManageDialog::render() {
    delete _content;
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 8, 0, 8);
    _body->addWidget(_content);
    const auto &categories = _ref.read(todoCategoriesProvider);
    categories.when(
        [&](const QList<TodoCategory> &list) {
            if (list.isEmpty()) {
                layout->addStretch();
                layout->addWidget(UiKit::icon(u"category"_s, 48, AppColorSlot::tertiaryLabel, _content), 0,
                                  Qt::AlignHCenter);
                auto *text = UiKit::label(t().todo().categoryEmpty(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _content);
                text->setObjectName(u"categoryManageEmpty"_s);
                layout->addWidget(text, 0, Qt::AlignHCenter);
                auto *add = UiKit::textButton(u"add"_s, t().todo().addCategory(), AppColorSlot::primary, _content);
                add->setObjectName(u"categoryManageEmptyAdd"_s);
                connect(add, &QPushButton::clicked, this,
                        [this] { launch(showAddCategoryDialog(this), u"CategoryManageDialog"_s); });
                layout->addWidget(add, 0, Qt::AlignHCenter);
                layout->addStretch();
                return;
            }
            auto *column = new ReorderableColumn(0, _content);
            column->setObjectName(u"categoryManageList"_s);
            for (const TodoCategory &category : list) {
                QWidget *item = buildCategoryItem(category);
                column->addRow(item, item->findChild<QWidget *>(u"categoryDragHandle"_s));
            }
            // No order of todo categories is stored: the list goes back to the stored order.
            connect(column, &ReorderableColumn::reordered, this, [this] { QMetaObject::invokeMethod(this, [this] { render(); }, Qt::QueuedConnection); });
            layout->addWidget(column);
            layout->addStretch();
        },
        [&](const std::exception_ptr &) {
            auto *text = UiKit::label(t().error().prefix() + categories.errorText(), 14, QFont::Normal,
                                       AppColorSlot::secondaryLabel, _content);
            text->setObjectName(u"categoryManageError"_s);
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
            layout->addWidget(text, 1);
        },
        [&] { layout->addWidget(new LoadingView(_content), 1); });
}

QWidget *CategoryManageDialog::buildCategoryItem(const TodoCategory &category) {
    auto *outer = new QWidget();
    outer->setObjectName(u"categoryItem_"_s + category.id());
    auto *margin = new QHBoxLayout(outer);
    margin->setContentsMargins(16, 4, 16, 4);
    auto *tile = new QWidget(outer);
    tile->setObjectName(u"categoryTile"_s);
    tile->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(tile, [tile] {
        tile->setStyleSheet(u"#categoryTile { background: %1; border-radius: 10px; }"_s
                                .arg(UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    margin->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(UiKit::icon(u"folder_open"_s, 20, AppColorSlot::secondaryLabel, tile));
    auto *name = UiKit::label(category.name(), 14, QFont::Normal, AppColorSlot::label, tile);
    name->setObjectName(u"categoryName"_s);
    row->addWidget(name, 1);
    auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, tile);
    edit->setObjectName(u"categoryEdit"_s);
    connect(edit, &QPushButton::clicked, this,
            [this, category] { launch(showEditCategoryDialog(this, category), u"CategoryManageDialog"_s); });
    row->addWidget(edit);
    auto *remove = UiKit::iconButton(u"delete_outline"_s, 20, AppColorSlot::red, tile);
    remove->setObjectName(u"categoryDelete"_s);
    connect(remove, &QPushButton::clicked, this,
            [this, category] { launch(confirmDeleteCategory(this, category), u"CategoryManageDialog"_s); });
    row->addWidget(remove);
    QWidget *handle = UiKit::icon(u"drag_handle"_s, 20, AppColorSlot::tertiaryLabel, tile);
    handle->setObjectName(u"categoryDragHandle"_s);
    row->addWidget(handle);
    return outer;
}

QCoro::Task<bool> CategoryManageDialog::writeAndReload(QPointer<CategoryManageDialog> self, QString id, QString name) {
    if (!self) co_return false;
    auto &notifier = self->_ref.notifier(categoryNotifierProvider);
    const bool ok = id.isEmpty() ? co_await notifier.createCategory(name) : co_await notifier.updateCategory(id, name);
    if (self) {
        self->_ref.invalidate(todoCategoriesProvider);
    }
    co_return ok;
}

namespace {

// Takes a plain pointer: the compiler destroys a coroutine argument of class type made inside a
// co_await expression twice.
QCoro::Task<void> runEditDialog(CategoryEditDialog *opened) {
    QPointer<CategoryEditDialog> dialog(opened);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

} // namespace

QCoro::Task<void> CategoryManageDialog::showAddCategoryDialog(CategoryManageDialog *self) {
    QPointer<CategoryManageDialog> guard(self);
    auto *dialog = new CategoryEditDialog(
        std::nullopt, [guard](QString name) { return writeAndReload(guard, QString(), std::move(name)); }, self);
    co_await runEditDialog(dialog);
}

QCoro::Task<void> CategoryManageDialog::showEditCategoryDialog(CategoryManageDialog *self, TodoCategory category) {
    QPointer<CategoryManageDialog> guard(self);
    const QString id = category.id();
    auto *dialog = new CategoryEditDialog(
        category, [guard, id](QString name) { return writeAndReload(guard, id, std::move(name)); }, self);
    co_await runEditDialog(dialog);
}

QCoro::Task<void> CategoryManageDialog::confirmDeleteCategory(CategoryManageDialog *self, TodoCategory category) {
    ObjectGuard guard(self);
    const bool yes = co_await ConfirmDialog::ask(self, t().todo().deleteCategory(),
                                                     t().todo().deleteCategoryConfirm(category.name()),
                                                     t().common().delete_());
    if (!guard || !yes) co_return;
    co_await self->_ref.notifier(categoryNotifierProvider).deleteCategory(category.id());
    if (!guard) co_return;
    self->_ref.invalidate(todoCategoriesProvider);
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
}

QCoro::Task<void> showCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    QPointer<CategoryManageDialog> dialog = new CategoryManageDialog(container, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

} // namespace kivelo
