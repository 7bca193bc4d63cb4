#include "ui/widget/household/household_category_dialog.h"

#include "data/household_data_source.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "state/household/household_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/household/household_dialog_kit.h"
#include "widgets/reorderable_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Kit = HouseholdDialogKit;

namespace {

struct CategoryItem {
    QString id;
    QString name;
    std::optional<QString> emoji;
};

} // namespace

void invalidateHouseholdCategories(const WidgetRef &ref, bool isExpense) {
    if (isExpense) {
        ref.invalidate(expenseCategoriesProvider);
        ref.invalidate(monthlyExpensesAndBudgetsProvider);
    } else {
        ref.invalidate(incomeCategoriesProvider);
        ref.invalidate(monthlyIncomesAndBudgetsProvider);
    }
}

HouseholdCategoryManageDialog::HouseholdCategoryManageDialog(ProviderContainer &container, bool isExpense, QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this), _isExpense(isExpense) {
    setObjectName(u"categoryManageDialog"_s);
    setCardMaximumHeight(600);
    card()->setMinimumHeight(std::min(600, parent ? parent->height() - 2 * kWindowMargin : 600));
    const auto &h = t().household();
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(20, 16, 12, 16);
    outer->addLayout(Kit::titleRow(this, isExpense ? h.expense().categoryManagement() : h.income().categoryManagement(),
                                   DialogFrame::closeButton(this, [this] { reject(); })));
    outer->addSpacing(12);
    auto *add = UiKit::textButton(u"add"_s, h.category().add(), AppColorSlot::primary, this);
    add->setObjectName(u"householdCategoryAdd"_s);
    add->setAutoDefault(false);
    add->setStyleSheet(add->styleSheet() + u"QPushButton { border: 1px solid %1; border-radius: 8px; padding: 8px; }"_s
                                               .arg(UiKit::hex(UiKit::colors().separator())));
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt, QString(), std::nullopt); });
    auto *addRow = new QHBoxLayout();
    addRow->setContentsMargins(0, 0, 8, 0);
    addRow->addWidget(add);
    outer->addLayout(addRow);
    outer->addSpacing(8);
    _listArea = new QVBoxLayout();
    outer->addLayout(_listArea, 1);

    _ref.watch(useGroupHouseholdProvider, [this] { render(); });
    if (_isExpense) {
        _ref.watch(expenseCategoriesProvider, [this] { render(); });
    } else {
        _ref.watch(incomeCategoriesProvider, [this] { render(); });
    }
    render();
}

QStringList HouseholdCategoryManageDialog::shownIds() const { return _ids; }

void HouseholdCategoryManageDialog::render() {
    QList<CategoryItem> items;
    bool loaded = false;
    bool failed = false;
    if (_isExpense) {
        const auto &value = _ref.read(expenseCategoriesProvider);
        loaded = value.hasValue();
        failed = value.hasError() && !loaded;
        if (loaded) for (const auto &c : *value.valueOrNull()) items.append({c.id(), c.name(), c.emoji()});
    } else {
        const auto &value = _ref.read(incomeCategoriesProvider);
        loaded = value.hasValue();
        failed = value.hasError() && !loaded;
        if (loaded) for (const auto &c : *value.valueOrNull()) items.append({c.id(), c.name(), c.emoji()});
    }
    QWidget *view = nullptr;
    _reorder = nullptr;
    _ids.clear();
    if (!loaded) {
        if (failed) {
            auto *label = UiKit::label(t().error().loadFailed(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
            label->setAlignment(Qt::AlignCenter);
            view = label;
        } else {
            view = new LoadingView(this);
        }
    } else if (items.isEmpty()) {
        auto *label = UiKit::label(t().household().category().empty(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
        label->setObjectName(u"householdCategoriesEmpty"_s);
        label->setAlignment(Qt::AlignCenter);
        view = label;
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
        QList<QWidget *> rows;
        for (const auto &item : items) {
            rows.append(row(item.id, item.name, item.emoji, nullptr));
            _ids.append(item.id);
        }
        if (_isExpense) {
            _reorder = new ReorderableList(scroll);
            _reorder->setObjectName(u"householdCategoryList"_s);
            _reorder->setRows(rows);
            connect(_reorder, &ReorderableList::reordered, this,
                    [this](int from, int gap) { launch(runReorder(this, from, gap), u"HouseholdCategoryManageDialog"_s); });
            scroll->setWidget(_reorder);
        } else {
            auto *holder = new QWidget(scroll);
            holder->setObjectName(u"householdCategoryList"_s);
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            for (QWidget *r : rows) {
                r->setParent(holder);
                column->addWidget(r);
            }
            column->addStretch();
            scroll->setWidget(holder);
        }
        view = scroll;
    }
    if (_current) {
        _listArea->removeWidget(_current);
        _current->deleteLater();
    }
    _current = view;
    _listArea->addWidget(view, 1);
}

QWidget *HouseholdCategoryManageDialog::row(const QString &id, const QString &name, const std::optional<QString> &emoji,
                                   QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setObjectName(u"householdCategoryRow"_s);
    line->setFixedHeight(52);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 4, 8, 4);
    layout->setSpacing(12);
    const QString mark = emoji && !emoji->isEmpty() ? *emoji : (_isExpense ? u"💰"_s : u"💵"_s);
    layout->addWidget(UiKit::label(mark, 24, QFont::Normal, AppColorSlot::label, line));
    layout->addWidget(UiKit::label(name, 15, QFont::Normal, AppColorSlot::label, line), 1);
    auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, line);
    edit->setObjectName(u"householdCategoryEdit"_s);
    edit->setToolTip(t().common().edit());
    connect(edit, &QPushButton::clicked, this, [this, id, name, emoji] { openEditor(id, name, emoji); });
    layout->addWidget(edit);
    auto *remove = UiKit::iconButton(u"delete_outline"_s, 20, AppColorSlot::red, line);
    remove->setObjectName(u"householdCategoryDelete"_s);
    remove->setToolTip(t().common().delete_());
    connect(remove, &QPushButton::clicked, this,
            [this, id, name] { launch(runDelete(this, id, name), u"HouseholdCategoryManageDialog"_s); });
    layout->addWidget(remove);
    if (_isExpense) layout->addWidget(UiKit::icon(u"drag_handle"_s, 20, AppColorSlot::tertiaryLabel, line));
    return line;
}

void HouseholdCategoryManageDialog::openEditor(std::optional<QString> id, QString name, std::optional<QString> emoji) {
    auto *editor = new HouseholdCategoryEditDialog(_ref.container(), _isExpense, std::move(id), std::move(name),
                                          std::move(emoji), parentWidget() ? parentWidget() : this);
    editor->open();
}

QCoro::Task<void> HouseholdCategoryManageDialog::reorder(int from, int gap) { return runReorder(this, from, gap); }

QCoro::Task<void> HouseholdCategoryManageDialog::runReorder(HouseholdCategoryManageDialog *self, int from, int gap) {
    const auto &value = self->_ref.read(expenseCategoriesProvider);
    if (!value.hasValue()) co_return;
    QList<ExpenseCategory> list = *value.valueOrNull();
    if (from < 0 || from >= list.size() || gap < 0 || gap > list.size()) co_return;
    const ExpenseCategory moved = list.takeAt(from);
    list.insert(from < gap ? gap - 1 : gap, moved);
    const bool isGroup = self->_ref.read(useGroupHouseholdProvider);
    QPointer<HouseholdCategoryManageDialog> guard(self);
    auto source = self->_ref.read(householdDataSourceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> write = source->updateExpenseCategorySortOrder(list, isGroup);
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    if (failure) Kit::showError(self, t().error().generic(Exception::textOf(failure)));
    // Reloaded either way: after a partial failure the list shows what is stored.
    invalidateHouseholdCategories(self->_ref, true);
}

QCoro::Task<void> HouseholdCategoryManageDialog::runDelete(HouseholdCategoryManageDialog *self, QString id, QString name) {
    QPointer<HouseholdCategoryManageDialog> guard(self);
    const auto &c = t().household().category();
    QCoro::Task<bool> ask = ConfirmDialog::ask(self, c.delete_(),
                                               self->_isExpense ? c.deleteConfirm(name) : c.deleteIncomeConfirm(name),
                                               t().common().delete_());
    const bool yes = co_await ask;
    if (!guard || !yes) co_return;
    auto source = self->_ref.read(householdDataSourceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> write = self->_isExpense ? source->deleteExpenseCategory(id) : source->deleteIncomeCategory(id);
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    if (failure) {
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    invalidateHouseholdCategories(self->_ref, self->_isExpense);
}

// --- add / edit -------------------------------------------------------------------------------------

HouseholdCategoryEditDialog::HouseholdCategoryEditDialog(ProviderContainer &container, bool isExpense, std::optional<QString> id,
                                       QString name, std::optional<QString> emoji, QWidget *parent)
    : DialogFrame(400, parent), _ref(container, this), _isExpense(isExpense), _id(std::move(id)) {
    setObjectName(u"categoryEditDialog"_s);
    const auto &h = t().household();
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(0);
    const QString title = _id ? h.category().edit() : (isExpense ? h.expense().addCategory() : h.income().addCategory());
    outer->addLayout(Kit::titleRow(this, title, nullptr));
    outer->addSpacing(16);
    auto *body = new QWidget(this);
    Kit::styleFields(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _name = new QLineEdit(name, body);
    _name->setObjectName(u"householdCategoryName"_s);
    Kit::addCaptioned(column, h.category().categoryName(), _name);
    _emoji = new QLineEdit(emoji.value_or(QString()), body);
    _emoji->setObjectName(u"householdCategoryEmoji"_s);
    if (!_id) _emoji->setPlaceholderText(h.category().emojiHint());
    Kit::addCaptioned(column, h.category().emoji(), _emoji);
    outer->addWidget(body);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::secondaryLabel, this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _save = Kit::busyButton(_id ? t().common().save() : t().common().add(), AppColorSlot::primary, this);
    _save->setObjectName(u"householdCategorySave"_s);
    connect(_save, &QPushButton::clicked, this, [this] { launch(runSubmit(this), u"HouseholdCategoryEditDialog"_s); });
    connect(_name, &QLineEdit::returnPressed, _save, &QPushButton::click);
    buttons->addWidget(_save);
    outer->addLayout(buttons);
    const QString initialName = name;
    const QString initialEmoji = emoji.value_or(QString());
    setUnsavedInputCheck([this, initialName, initialEmoji] {
        return _name->text() != initialName || _emoji->text() != initialEmoji;
    });
}

QCoro::Task<void> HouseholdCategoryEditDialog::submit() { return runSubmit(this); }

QCoro::Task<void> HouseholdCategoryEditDialog::runSubmit(HouseholdCategoryEditDialog *self) {
    if (self->_saving) co_return;
    const QString name = self->_name->text();
    if (name.isEmpty()) {
        Kit::showError(self, t().validation().enterCategoryName());
        co_return;
    }
    const std::optional<QString> emoji =
        self->_emoji->text().isEmpty() ? std::nullopt : std::optional<QString>(self->_emoji->text());
    QPointer<HouseholdCategoryEditDialog> guard(self);
    self->_saving = true;
    const QString saveText = self->_id ? t().common().save() : t().common().add();
    Kit::setBusy(self->_save, true, saveText);
    auto source = self->_ref.read(householdDataSourceProvider);
    const bool isGroup = self->_ref.read(useGroupHouseholdProvider);
    std::exception_ptr failure;
    try {
        if (self->_id) {
            QCoro::Task<void> write = self->_isExpense ? source->updateExpenseCategory(*self->_id, name, emoji)
                                                       : source->updateIncomeCategory(*self->_id, name, emoji);
            co_await write;
        } else {
            // A new category goes after the book's current ones.
            int count = 0;
            if (self->_isExpense) {
                QCoro::Task<QList<ExpenseCategory>> current = source->fetchExpenseCategories(isGroup);
                count = int((co_await current).size());
            } else {
                QCoro::Task<QList<IncomeCategory>> current = source->fetchIncomeCategories(isGroup);
                count = int((co_await current).size());
            }
            if (!guard) co_return;
            QCoro::Task<void> write = self->_isExpense ? source->createExpenseCategory(emoji, name, count, isGroup)
                                                       : source->createIncomeCategory(emoji, name, count, isGroup);
            co_await write;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    self->_saving = false;
    Kit::setBusy(self->_save, false, saveText);
    if (failure) {
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    invalidateHouseholdCategories(self->_ref, self->_isExpense);
    self->accept();
}

} // namespace kivelo
