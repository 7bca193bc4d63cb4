#include "ui/widget/shopping/shopping_category_manage_dialog.h"

#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/shopping/shopping_notifiers.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/progress_ring.h"
#include "widgets/reorderable_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

void styleField(QLineEdit *field) {
    ThemeBinding::bind(field, [field] {
        const AppColors c = UiKit::colors();
        field->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                             "padding: 8px; font-size: 14px; }"_s
                                 .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                      UiKit::hex(c.separator())));
    });
}

// Takes a plain pointer: the compiler destroys a coroutine argument of class type made inside a
// co_await expression twice.
QCoro::Task<void> runDialog(DialogFrame *opened) {
    QPointer<DialogFrame> dialog(opened);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

} // namespace

// --- add and rename -----------------------------------------------------------------------------

ShoppingCategoryEditDialog::ShoppingCategoryEditDialog(std::optional<ShoppingListCategory> category, OnSave onSave,
                                                       QWidget *parent)
    : DialogFrame(400, parent), _adding(!category), _onSave(std::move(onSave)) {
    setObjectName(u"shoppingCategoryEditDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    layout->addWidget(title);
    layout->addSpacing(8);
    auto *caption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(caption);
    _name = new QLineEdit(category ? category->name() : QString(), this);
    _name->setObjectName(u"shoppingCategoryNameField"_s);
    styleField(_name);
    layout->addWidget(_name);
    _error = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _error->setObjectName(u"shoppingCategoryNameError"_s);
    _error->setWordWrap(true);
    _error->hide();
    layout->addWidget(_error);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    _cancel->setObjectName(u"shoppingCategoryEditCancel"_s);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::primary, this);
    _save->setObjectName(u"shoppingCategoryEditSave"_s);
    _save->setMinimumWidth(80);
    auto *ring = new ProgressRing(16, 2, Qt::white, _save);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    buttons->addWidget(_cancel);
    buttons->addSpacing(8);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    TextBinding::bind(this, [this, title, caption] {
        title->setText(_adding ? t().shopping().category().add() : t().shopping().category().edit());
        setWindowTitle(title->text());
        caption->setText(t().shopping().category().name());
        _name->setPlaceholderText(t().shopping().category().name());
        _cancel->setText(t().common().cancel());
        if (!_saving) _save->setText(_adding ? t().common().add() : t().common().save());
    });
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"ShoppingCategoryEditDialog"_s); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { launch(save(this), u"ShoppingCategoryEditDialog"_s); });
    // A typed name is not thrown away by a stray Escape or click outside.
    setUnsavedInputCheck([this, initial = _name->text()] { return _saving || _name->text() != initial; });
    _name->setFocus();
}

QString ShoppingCategoryEditDialog::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void ShoppingCategoryEditDialog::setSaving(bool saving) {
    _saving = saving;
    _save->setEnabled(!saving);
    _cancel->setEnabled(!saving);
    _save->setText(saving ? QString() : (_adding ? t().common().add() : t().common().save()));
    _save->findChild<ProgressRing *>()->setVisible(saving);
}

QCoro::Task<void> ShoppingCategoryEditDialog::save(ShoppingCategoryEditDialog *self) {
    if (self->_saving) co_return;
    const QString name = self->_name->text().trimmed();
    if (name.isEmpty()) co_return; // stays open; nothing is sent
    self->_error->hide();
    self->setSaving(true);
    ObjectGuard guard(self);
    QCoro::Task<bool> saving = self->_onSave(name);
    const bool ok = co_await saving;
    if (!guard) co_return;
    self->setSaving(false);
    if (!ok) {
        self->_error->setText(t().error().saveFailed(t().error().occurredGeneric()));
        self->_error->show();
        co_return;
    }
    self->accept();
}

// --- the manager --------------------------------------------------------------------------------

ShoppingCategoryManageDialog::ShoppingCategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(440, parent), _ref(container, this) {
    setObjectName(u"shoppingCategoryManageDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 12, 12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title);
    header->addStretch();
    auto *addButton = UiKit::iconButton(u"add"_s, 22, AppColorSlot::primary, this);
    addButton->setObjectName(u"shoppingCategoryAdd"_s);
    connect(addButton, &QPushButton::clicked, this, [this] { launch(add(this), u"ShoppingCategoryManageDialog"_s); });
    header->addWidget(addButton);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(400);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    layout->addWidget(UiKit::separator(this));

    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(16, 8, 16, 8);
    footer->addStretch();
    auto *close = UiKit::textButton(QString(), QString(), AppColorSlot::primary, this);
    close->setObjectName(u"shoppingCategoryClose"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    layout->addLayout(footer);

    TextBinding::bind(this, [this, title, addButton, close] {
        title->setText(t().common().categoryManagement());
        setWindowTitle(title->text());
        addButton->setToolTip(t().shopping().category().newCategory());
        close->setText(t().common().close());
        render();
    });
    _ref.watch(shoppingCategoriesProvider, [this] { render(); });
}

void ShoppingCategoryManageDialog::render() {
    delete _content;
    _list = nullptr;
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 8, 0, 8);
    _body->addWidget(_content);
    const auto &categories = _ref.read(shoppingCategoriesProvider);
    const auto showList = [&](const QList<ShoppingListCategory> &list) {
        _shown = list;
        if (list.isEmpty()) {
            layout->addStretch();
            layout->addWidget(UiKit::icon(u"folder_open"_s, 48, AppColorSlot::tertiaryLabel, _content), 0,
                              Qt::AlignHCenter);
            auto *text = UiKit::label(t().shopping().category().empty(), 14, QFont::Normal,
                                       AppColorSlot::secondaryLabel, _content);
            text->setObjectName(u"shoppingCategoryEmpty"_s);
            layout->addWidget(text, 0, Qt::AlignHCenter);
            layout->addSpacing(8);
            auto *addFirst = UiKit::filledButton(u"add"_s, t().shopping().category().add(), AppColorSlot::primary, _content);
            addFirst->setObjectName(u"shoppingCategoryEmptyAdd"_s);
            connect(addFirst, &QPushButton::clicked, this, [this] { launch(add(this), u"ShoppingCategoryManageDialog"_s); });
            layout->addWidget(addFirst, 0, Qt::AlignHCenter);
            layout->addStretch();
            return;
        }
        _list = new ReorderableList(_content);
        _list->setObjectName(u"shoppingCategoryList"_s);
        QList<QWidget *> rows;
        for (const ShoppingListCategory &category : list) rows.append(buildTile(category));
        _list->setRows(rows);
        connect(_list, &ReorderableList::reordered, this, [this](int from, int to) { reorder(from, to); });
        layout->addWidget(_list);
        layout->addStretch();
    };
    // After an invalidation the previous list stays until the new one arrives.
    if (const auto *list = categories.valueOrNull(); list && !(categories.hasError() && !categories.isLoading())) {
        showList(*list);
        return;
    }
    categories.when(showList,
                    [&](const std::exception_ptr &) {
                        auto *text = UiKit::label(t().error().generic(categories.errorText()), 14, QFont::Normal,
                                                   AppColorSlot::secondaryLabel, _content);
                        text->setObjectName(u"shoppingCategoryError"_s);
                        text->setWordWrap(true);
                        text->setAlignment(Qt::AlignCenter);
                        layout->addWidget(text, 1);
                    },
                    [&] { layout->addWidget(new LoadingView(_content), 1); });
}

QWidget *ShoppingCategoryManageDialog::buildTile(const ShoppingListCategory &category) {
    auto *outer = new QWidget();
    outer->setObjectName(u"shoppingCategoryTile_"_s + category.id());
    auto *margin = new QHBoxLayout(outer);
    margin->setContentsMargins(12, 2, 12, 2);
    auto *tile = new QWidget(outer);
    tile->setObjectName(u"shoppingCategoryTile"_s);
    tile->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(tile, [tile] {
        tile->setStyleSheet(u"#shoppingCategoryTile { background: %1; border-radius: 8px; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    margin->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(UiKit::icon(u"drag_handle"_s, 20, AppColorSlot::tertiaryLabel, tile));
    auto *name = UiKit::label(BoundedText::clip(category.name(), 200), 14, QFont::Normal, AppColorSlot::label, tile);
    name->setObjectName(u"shoppingCategoryName"_s);
    row->addWidget(name, 1);
    auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, tile);
    edit->setObjectName(u"shoppingCategoryEdit"_s);
    edit->setToolTip(t().common().edit());
    connect(edit, &QPushButton::clicked, this,
            [this, category] { launch(rename(this, category), u"ShoppingCategoryManageDialog"_s); });
    row->addWidget(edit);
    auto *bin = UiKit::iconButton(u"delete"_s, 20, AppColorSlot::red, tile);
    bin->setObjectName(u"shoppingCategoryDelete"_s);
    bin->setToolTip(t().common().delete_());
    connect(bin, &QPushButton::clicked, this,
            [this, category] { launch(remove(this, category), u"ShoppingCategoryManageDialog"_s); });
    row->addWidget(bin);
    return outer;
}

void ShoppingCategoryManageDialog::reorder(int oldIndex, int newIndex) {
    // A drop while the previous order is still being written waits for no one: it is ignored, and
    // the list shows the stored order once that write has reloaded.
    if (_writingOrder || oldIndex < 0 || oldIndex >= _shown.size()) return;
    QList<ShoppingListCategory> order = _shown;
    const ShoppingListCategory moved = order.takeAt(oldIndex);
    const int target = qBound(0, oldIndex < newIndex ? newIndex - 1 : newIndex, int(order.size()));
    if (target == oldIndex) return;
    order.insert(target, moved);
    launch(writeOrder(this, std::move(order)), u"ShoppingCategoryManageDialog"_s);
}

QCoro::Task<void> ShoppingCategoryManageDialog::writeOrder(ShoppingCategoryManageDialog *self,
                                                           QList<ShoppingListCategory> order) {
    ObjectGuard guard(self);
    self->_writingOrder = true;
    QCoro::Task<bool> write = self->_ref.notifier(shoppingCategoryNotifierProvider).updateCategorySortOrder(order);
    co_await write;
    if (!guard) co_return;
    self->_writingOrder = false;
    self->_ref.invalidate(shoppingCategoriesProvider);
}

QCoro::Task<bool> ShoppingCategoryManageDialog::writeName(QPointer<ShoppingCategoryManageDialog> self, QString id,
                                                          QString name) {
    if (!self) co_return false;
    auto &notifier = self->_ref.notifier(shoppingCategoryNotifierProvider);
    QCoro::Task<bool> write = id.isEmpty() ? notifier.createCategory(name) : notifier.updateCategory(id, name);
    const bool ok = co_await write;
    if (self) self->_ref.invalidate(shoppingCategoriesProvider);
    co_return ok;
}

QCoro::Task<void> ShoppingCategoryManageDialog::add(ShoppingCategoryManageDialog *self) {
    QPointer<ShoppingCategoryManageDialog> guard(self);
    auto *dialog = new ShoppingCategoryEditDialog(
        std::nullopt, [guard](QString name) { return writeName(guard, QString(), std::move(name)); }, self);
    co_await runDialog(dialog);
}

QCoro::Task<void> ShoppingCategoryManageDialog::rename(ShoppingCategoryManageDialog *self,
                                                       ShoppingListCategory category) {
    QPointer<ShoppingCategoryManageDialog> guard(self);
    const QString id = category.id();
    auto *dialog = new ShoppingCategoryEditDialog(
        category, [guard, id](QString name) { return writeName(guard, id, std::move(name)); }, self);
    co_await runDialog(dialog);
}

QCoro::Task<void> ShoppingCategoryManageDialog::remove(ShoppingCategoryManageDialog *self,
                                                       ShoppingListCategory category) {
    ObjectGuard guard(self);
    QCoro::Task<bool> question = ConfirmDialog::ask(self, t().shopping().category().delete_(),
                                                    t().shopping().category().deleteConfirm(category.name()),
                                                    t().common().delete_());
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    const QString id = category.id();
    QCoro::Task<bool> removal = self->_ref.notifier(shoppingCategoryNotifierProvider).deleteCategory(id);
    co_await removal;
    if (!guard) co_return;
    self->_ref.invalidate(shoppingCategoriesProvider);
    self->_ref.invalidate(shoppingListItemsProvider);
}

QCoro::Task<void> showShoppingCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    QPointer<ShoppingCategoryManageDialog> dialog = new ShoppingCategoryManageDialog(container, parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
}

} // namespace kivelo
