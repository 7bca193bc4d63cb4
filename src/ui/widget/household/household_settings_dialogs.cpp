/*
 * Builds the dialogs that set the default budget of each category, the closing day and the fixed
 * expenses. The two list dialogs rebuild their view in render() from provider values, while the
 * closing day dialog takes the stored value once and then leaves the choice to the user. Writes
 * run as coroutines: input is checked, a busy flag is set, the data source is awaited, and the
 * dialog is touched again only if it still exists. A failed write leaves the dialog open with a
 * message; a successful one refreshes the affected providers and calls the caller's callback.
 */
#include "ui/widget/household/household_settings_dialogs.h"

#include "design_system/theme_binding.h"

#include "data/household_data_source.h"
#include "design_system/app_text_button.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "state/household/household_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/household/household_dialog_kit.h"
#include "ui/widget/household/household_format.h"
#include "widgets/clickable.h"
#include "widgets/date_picker.h"
#include "widgets/progress_ring.h"
#include "foundation/core/app_clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Kit = HouseholdDialogKit;

namespace {

// Wraps a finished body in a scroll area that only scrolls vertically. The body follows the area's
// width, and setWidget() hands its ownership to the scroll area. The style sheet clears the
// viewport and the body as well, so that the card behind them shows through.
QScrollArea *scrollFor(QWidget *body, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(body);
    return scroll;
}

// The view for an empty list or an error: an optional icon, the text and an optional smaller line.
// The stretches above and below keep it in the middle of whatever height the area gives it.
QWidget *centred(QWidget *parent, const QString &text, const QString &icon = QString(),
                 const QString &detail = QString()) {
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(16, 32, 16, 32);
    column->addStretch();
    if (!icon.isEmpty()) column->addWidget(UiKit::icon(icon, 48, AppColorSlot::tertiaryLabel, holder), 0, Qt::AlignCenter);
    auto *label = UiKit::label(text, 14, QFont::Normal, AppColorSlot::secondaryLabel, holder);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    if (!detail.isEmpty()) {
        auto *more = UiKit::label(detail, 12, QFont::Normal, AppColorSlot::tertiaryLabel, holder);
        more->setAlignment(Qt::AlignCenter);
        more->setWordWrap(true);
        column->addWidget(more);
    }
    column->addStretch();
    return holder;
}

// Takes over a label the caller has made, so the caller can keep the pointer and change the text
// later, as the closing day example does. The selector uses the object name so that the background
// stays on the box and does not spread to its children.
QWidget *infoBox(QWidget *parent, QLabel *text) {
    auto *box = new QWidget(parent);
    box->setObjectName(u"householdInfoBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(box, [box] {
        box->setStyleSheet(u"#householdInfoBox { background: %1; border-radius: 8px; }"_s.arg(
            UiKit::hex(UiKit::colors().tertiaryFill())));
    });
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(UiKit::icon(u"info_outline"_s, 18, AppColorSlot::secondaryLabel, box), 0, Qt::AlignTop);
    text->setParent(box);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

// Year, month and day without leading zeros: 2025/3/31.
QString slashDate(const QDate &d) { return u"%1/%2/%3"_s.arg(d.year()).arg(d.month()).arg(d.day()); }

// Swaps the view in the area; `current` is the dialog's own pointer and is updated here. The old
// view goes through deleteLater() because render() can run inside a click handler of a button in
// that very view, such as a budget row's close button, which must live until its signal has
// returned.
void replace(QVBoxLayout *area, QWidget *&current, QWidget *view) {
    if (current) {
        area->removeWidget(current);
        current->deleteLater();
    }
    current = view;
    area->addWidget(view, 1);
}

} // namespace

// --- budgets -------------------------------------------------------------------------------------------

BudgetSettingDialog::BudgetSettingDialog(ProviderContainer &container, std::function<void()> onSaved, QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this), _onSaved(std::move(onSaved)) {
    setObjectName(u"budgetSettingDialog"_s);
    setCardMaximumHeight(600);
    // Read once when the dialog opens; each later save uses this value even if the provider
    // changes meanwhile.
    _isGroup = _ref.read(useGroupHouseholdProvider);
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = Kit::titleRow(this, t().household().budget().setting(),
                                DialogFrame::closeButton(this, [this] { reject(); }), 16);
    title->setContentsMargins(20, 14, 12, 12);
    outer->addLayout(title);
    outer->addWidget(UiKit::separator(this));
    auto *infoHolder = new QHBoxLayout();
    infoHolder->setContentsMargins(16, 12, 16, 8);
    infoHolder->addWidget(infoBox(this, UiKit::label(t().household().budget().defaultBudgetInfo(), 13, QFont::Normal,
                                                     AppColorSlot::secondaryLabel, this)));
    outer->addLayout(infoHolder);
    _area = new QVBoxLayout();
    outer->addLayout(_area, 1);
    _ref.watch(expenseCategoriesProvider, [this] { render(); });
    _ref.watch(defaultBudgetsProvider, [this] { render(); });
    // The watches redraw on changes; this call draws the first view from whatever the providers
    // hold now, which may be the loading view.
    render();
}

// Empty for a category without a row in the current view, and for every category while the list is
// loading or has failed.
QString BudgetSettingDialog::shownBudget(const QString &categoryId) const { return _shown.value(categoryId); }

// Null unless the category's row is being edited, since only an edited row has a field.
QLineEdit *BudgetSettingDialog::amountField(const QString &categoryId) const { return _fields.value(categoryId); }

// Puts one row into edit mode. Other rows keep their own state, so several can be open at once.
// The field is made by render(), which is why it is looked up only afterwards.
void BudgetSettingDialog::startEditing(const QString &categoryId) {
    _rows[categoryId].editing = true;
    render();
    if (QLineEdit *field = _fields.value(categoryId)) {
        QPointer<QLineEdit> target = field;
        // The focus waits until the rebuilt view is in place. Another render() within the 100 ms
        // can delete the field, which the QPointer notices; with the dialog as context the timer
        // does nothing once the dialog is gone.
        QTimer::singleShot(100, this, [target] {
            if (target) target->setFocus();
        });
    }
}

// Rebuilds the whole list from the two providers and from _rows. _fields and _shown describe only
// the view being built and are cleared first, so that no pointer to a field of the old view stays
// behind. _rows lives as long as the dialog and carries edit mode, typed text and the saving flag
// from one view to the next.
void BudgetSettingDialog::render() {
    const auto &categories = _ref.read(expenseCategoriesProvider);
    const auto &budgets = _ref.read(defaultBudgetsProvider);
    _fields.clear();
    _shown.clear();
    // Both values are needed to draw a row. With either missing, an error from either provider is
    // shown, the categories' error first; without an error the view counts as loading.
    if (!categories.hasValue() || !budgets.hasValue()) {
        const bool failed = categories.hasError() || budgets.hasError();
        replace(_area, _current,
                failed ? centred(this, t().error().generic(categories.hasError() ? categories.errorText() : budgets.errorText()))
                       : static_cast<QWidget *>(new LoadingView(this)));
        return;
    }
    if (categories.valueOrNull()->isEmpty()) {
        replace(_area, _current, centred(this, t().household().category().empty(), u"category"_s));
        return;
    }
    QHash<QString, double> budgetOf;
    for (const auto &b : *budgets.valueOrNull()) budgetOf.insert(b.expenseCategoryId(), b.amount()); // last wins
    auto *body = new QWidget(this);
    Kit::styleFields(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 0, 16, 12);
    column->setSpacing(0);
    bool first = true;
    for (const ExpenseCategory &c : *categories.valueOrNull()) {
        if (!first) column->addWidget(UiKit::separator(body));
        first = false;
        const QString id = c.id();
        const std::optional<double> budget = budgetOf.contains(id) ? std::optional<double>(budgetOf.value(id)) : std::nullopt;
        RowState &state = _rows[id];
        // The text is taken from the stored budget only the first time a category is drawn. Later
        // rebuilds, for example when another row starts saving, therefore keep what the user has
        // typed.
        if (!state.textSet) {
            state.text = budget ? Kit::amountText(*budget) : QString();
            state.textSet = true;
        }
        auto *line = new QWidget(body);
        line->setObjectName(u"householdBudgetRow"_s);
        line->setMinimumHeight(52);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(4, 6, 4, 6);
        row->setSpacing(10);
        if (c.emoji() && !c.emoji()->isEmpty()) row->addWidget(UiKit::label(*c.emoji(), 20, QFont::Normal, AppColorSlot::label, line));
        row->addWidget(UiKit::label(c.name(), 14, QFont::Normal, AppColorSlot::label, line), 1);
        // A budget of 0 is a set budget and shows as "¥0"; only a category without a budget gets
        // the unset text and, below, the paler colour.
        _shown.insert(id, budget ? HouseholdFormat::yen(*budget) : t().common().unset());
        if (!state.editing) {
            auto *chip = new QPushButton(_shown.value(id), line);
            chip->setObjectName(u"householdBudgetChip"_s);
            // Push buttons in a QDialog are auto-default, so without this Enter in an amount field
            // could press a chip as well.
            chip->setAutoDefault(false);
            chip->setCursor(Qt::PointingHandCursor);
            ThemeBinding::bind(chip, [chip, hasBudget = budget.has_value()] {
                const AppColors colors = UiKit::colors();
                chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 4px; padding: 4px 10px; font-size: 14px; }"_s
                                        .arg(UiKit::hex(colors.quaternaryFill()),
                                             UiKit::hex(hasBudget ? colors.label() : colors.tertiaryLabel())));
            });
            connect(chip, &QPushButton::clicked, this, [this, id] { startEditing(id); });
            row->addWidget(chip);
        } else {
            auto *field = Kit::amountField(line, QString(), QStringLiteral("¥"));
            field->setObjectName(u"householdBudgetField"_s);
            field->setFixedWidth(120);
            field->setText(state.text);
            // Each keystroke goes into the row state, because a rebuild deletes this field and the
            // next one is filled from that state.
            connect(field, &QLineEdit::textEdited, this, [this, id](const QString &text) { _rows[id].text = text; });
            connect(field, &QLineEdit::returnPressed, this, [this, id] { launch(runSave(this, id), u"BudgetSettingDialog"_s); });
            _fields.insert(id, field);
            row->addWidget(field);
            // While the row saves, the ring stands in for the confirm and close buttons. Enter in
            // the field still reaches runSave(), which returns at once because the saving flag is
            // set.
            if (state.saving) {
                row->addWidget(new ProgressRing(24, 2, AppColorSlot::primary, line));
            } else {
                auto *check = UiKit::iconButton(u"check"_s, 20, AppColorSlot::green, line);
                check->setObjectName(u"householdBudgetConfirm"_s);
                connect(check, &QPushButton::clicked, this, [this, id] { launch(runSave(this, id), u"BudgetSettingDialog"_s); });
                row->addWidget(check);
                auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, line);
                // Discards the typed text in favour of the budget this view was built with, so
                // reopening the row starts from the stored amount. The capture is by value, since
                // the local ends with the loop pass.
                connect(close, &QPushButton::clicked, this, [this, id, budget] {
                    _rows[id].editing = false;
                    _rows[id].text = budget ? Kit::amountText(*budget) : QString();
                    render();
                });
                row->addWidget(close);
            }
        }
        column->addWidget(line);
    }
    column->addStretch();
    QScrollArea *scroll = scrollFor(body, this);
    Kit::fitScroll(scroll, body, 440);
    replace(_area, _current, scroll);
}

QCoro::Task<void> BudgetSettingDialog::saveBudget(QString categoryId) { return runSave(this, std::move(categoryId)); }

// Saves one row; other rows can be edited or saved meanwhile. The id is taken by value so that it
// lives in the coroutine: the rebuild below deletes the button or field whose handler started this
// call, together with the captured id.
QCoro::Task<void> BudgetSettingDialog::runSave(BudgetSettingDialog *self, QString categoryId) {
    RowState &state = self->_rows[categoryId];
    if (state.saving) co_return;
    // Text set by code does not emit textEdited, so the field itself is read when there is one.
    // Without a field the remembered text is used.
    if (QLineEdit *field = self->_fields.value(categoryId)) state.text = field->text();
    const std::optional<double> amount = Kit::readAmount(state.text);
    // Zero is accepted as a budget. An unreadable or negative amount ends here, before the saving
    // flag is set, so the row stays open for correction.
    if (!amount || *amount < 0) {
        Kit::showError(self, t().validation().enterValidAmount());
        co_return;
    }
    QPointer<BudgetSettingDialog> guard(self);
    // Set before render(), which reads the flag to draw the ring. From here the reference to the
    // row is not used again.
    state.saving = true;
    self->render();
    auto source = self->_ref.read(householdDataSourceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> write = source->updateDefaultBudget(categoryId, self->_isGroup, *amount);
        co_await write;
    } catch (...) {
        // The exception is only kept here. It is reported further down, after the check that the
        // dialog still exists, which both outcomes have to pass.
        failure = std::current_exception();
    }
    // The dialog can be closed and destroyed during the wait; nothing of self may be read before
    // this check.
    if (!guard) co_return;
    // Looked up afresh, because render() may have added rows to the container during the wait and
    // the earlier reference need not hold any more.
    RowState &after = self->_rows[categoryId];
    after.saving = false;
    if (failure) {
        // Edit mode is still on, so the rebuilt row shows the field with the typed amount and its
        // buttons, ready for another attempt.
        self->render();
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    after.editing = false;
    self->render();
    // The chip shows the provider's budget and not the typed amount, so the stored value has to be
    // fetched again for the new figure to appear. The dialog stays open for further rows, and the
    // callback therefore runs once for each successful save.
    self->_ref.invalidate(defaultBudgetsProvider);
    self->_ref.invalidate(monthlyExpensesAndBudgetsProvider);
    self->_ref.invalidate(totalBudgetProvider);
    if (self->_onSaved) self->_onSaved();
}

// --- closing day ---------------------------------------------------------------------------------------

ClosingDateSettingDialog::ClosingDateSettingDialog(ProviderContainer &container, std::function<void()> onSaved,
                                                   QWidget *parent)
    : DialogFrame(400, parent), _ref(container, this), _onSaved(std::move(onSaved)) {
    setObjectName(u"closingDateSettingDialog"_s);
    const auto &c = t().household().closingDate();
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(24, 20, 16, 16);
    outer->setSpacing(0);
    outer->addLayout(Kit::titleRow(this, c.title(), DialogFrame::closeButton(this, [this] { reject(); })));
    outer->addSpacing(12);
    auto *description = UiKit::label(c.description(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
    description->setWordWrap(true);
    outer->addWidget(description);
    outer->addSpacing(16);

    _choice = new QWidget(this);
    Kit::styleFields(_choice);
    auto *choice = new QVBoxLayout(_choice);
    choice->setContentsMargins(0, 0, 8, 0);
    choice->setSpacing(0);
    _day = new QComboBox(_choice);
    _day->setObjectName(u"householdClosingDay"_s);
    // The item index equals the day it stands for: month end is index 0 with the value 0, and day
    // 25 is index 25. render() relies on this when it selects the stored day.
    _day->addItem(c.monthEnd(), 0);
    for (int d = 1; d <= 31; ++d) _day->addItem(c.dayValue(d), d);
    // The caption in the main text colour at 14 px, medium; the drop-down in a box with a 1 px
    // border in the border colour and corners of 8.
    auto *caption = UiKit::label(c.dayLabel(), 14, QFont::Medium, AppColorSlot::label, _choice);
    caption->setObjectName(u"householdClosingDayCaption"_s);
    choice->addWidget(caption);
    choice->addSpacing(8);
    choice->addWidget(_day);
    choice->addSpacing(12);
    ThemeBinding::bind(_day, [day = _day] {
        const AppColors colors = UiKit::colors();
        day->setStyleSheet(u"QComboBox#householdClosingDay { background: transparent; color: %1; border: 1px solid %2; "
                           "border-radius: 8px; padding: 8px; font-size: 14px; }"_s
                               .arg(UiKit::hex(colors.label()), UiKit::hex(colors.border())));
    });
    _example = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _example->setObjectName(u"householdClosingExample"_s);
    _exampleBox = infoBox(_choice, _example);
    choice->addWidget(_exampleBox);
    outer->addWidget(_choice);
    // Connected only now, because filling the box already changes its current index and
    // showExample() needs the example label and its box to exist.
    connect(_day, &QComboBox::currentIndexChanged, this, [this] { showExample(); });

    outer->addSpacing(16);
    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::secondaryLabel, this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _save = Kit::textButton([] { return t().common().save(); }, AppColorSlot::orange, 40,
                            [this] { launch(runSave(this), u"ClosingDateSettingDialog"_s); }, this);
    _save->setObjectName(u"householdClosingSave"_s);
    _save->setFixedWidth(100);
    buttons->addWidget(_save);
    outer->addLayout(buttons);

    _ref.watch(closingDateProvider, [this] { render(); });
    render();
}

// Shows the loading view or the error text until the first value arrives, then the choice. The
// status widget is made anew on each call, so a loading view gives way to the error when the
// provider fails.
void ClosingDateSettingDialog::render() {
    const auto &value = _ref.read(closingDateProvider);
    if (_status) {
        _status->deleteLater();
        _status = nullptr;
    }
    // The stored day is taken over only once. A later change of the provider must not overwrite a
    // day the user has picked but not yet saved.
    if (value.hasValue() && !_taken) {
        _taken = true;
        // No stored day, or one outside 1 to 31, selects month end; a stored 25 selects index 25.
        const int stored = value.valueOrNull()->value_or(0);
        _day->setCurrentIndex(stored >= 1 && stored <= 31 ? stored : 0);
    }
    _choice->setVisible(_taken);
    if (!_taken) {
        if (value.hasError()) {
            auto *label = UiKit::label(t().error().occurredGeneric(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
            label->setAlignment(Qt::AlignCenter);
            _status = label;
        } else {
            _status = new LoadingView(this);
        }
        // Inserted at the position of the hidden choice, so the status appears where the drop-down
        // will be.
        static_cast<QVBoxLayout *>(cardLayout())->insertWidget(cardLayout()->indexOf(_choice), _status);
    }
    // Until the stored day is known there is nothing the user chose to save.
    _save->setEnabled(_taken && !_saving);
    // Called directly because selecting the index that is already current emits no signal. With
    // month end stored the index stays 0, and the example box would otherwise remain visible
    // without a text.
    showExample();
}

// Month end has the value 0 and needs no example, so its box is hidden.
void ClosingDateSettingDialog::showExample() {
    const int day = _day->currentData().toInt();
    _exampleBox->setVisible(day >= 1);
    if (day >= 1) _example->setText(t().household().closingDate().example(day));
}

QCoro::Task<void> ClosingDateSettingDialog::save() { return runSave(this); }

QCoro::Task<void> ClosingDateSettingDialog::runSave(ClosingDateSettingDialog *self) {
    // Before the stored day has arrived the box stands on month end; saving then would replace a
    // day the user has never seen. The check also covers calls through save(), which bypass the
    // disabled button.
    if (self->_saving || !self->_taken) co_return;
    QPointer<ClosingDateSettingDialog> guard(self);
    self->_saving = true;
    Kit::setBusy(self->_save, true);
    // Read before the wait, so changing the drop-down while the write runs does not alter what is
    // sent.
    const int day = self->_day->currentData().toInt();
    auto source = self->_ref.read(householdDataSourceProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<void> write = source->updateClosingDate(day);
        co_await write;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    self->_saving = false;
    Kit::setBusy(self->_save, false);
    if (failure) {
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    // The refresh goes through the dialog's own _ref and so comes before the dialog is closed. It
    // covers expenses, incomes and the balance history alike, not just the closing day itself.
    self->_ref.invalidate(closingDateProvider);
    self->_ref.invalidate(monthlyExpensesAndBudgetsProvider);
    self->_ref.invalidate(monthlyIncomesAndBudgetsProvider);
    self->_ref.invalidate(balanceHistoryProvider);
    self->_ref.invalidate(expenseForMonthProvider);
    self->_ref.invalidate(incomeForMonthProvider);
    self->_ref.invalidate(pastFourMonthsExpensesProvider);
    self->_ref.invalidate(pastFourMonthsIncomesProvider);
    // Copied out first, so that after accept() the callback runs without touching the dialog
    // again.
    const auto onSaved = self->_onSaved;
    self->accept();
    if (onSaved) onSaved();
}

// --- fixed expenses --------------------------------------------------------------------------------------

FixedExpenseManageDialog::FixedExpenseManageDialog(ProviderContainer &container, std::function<void()> onSaved,
                                                   QWidget *parent)
    : DialogFrame(600, parent), _ref(container, this), _onSaved(std::move(onSaved)) {
    setObjectName(u"fixedExpenseManageDialog"_s);
    setCardMaximumHeight(700);
    _isGroup = _ref.read(useGroupHouseholdProvider);
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *add = UiKit::textButton(u"add"_s, t().common().add(), AppColorSlot::primary, this);
    add->setObjectName(u"householdFixedAdd"_s);
    add->setAutoDefault(false);
    // No fixed expense means an empty form for a new one; the cards below pass their own.
    connect(add, &QPushButton::clicked, this, [this] { openForm(std::nullopt); });
    auto *title = Kit::titleRow(this, t().household().fixedExpense().management(), add, 16);
    title->addWidget(DialogFrame::closeButton(this, [this] { reject(); }));
    title->setContentsMargins(20, 14, 12, 12);
    outer->addLayout(title);
    outer->addWidget(UiKit::separator(this));
    _area = new QVBoxLayout();
    outer->addLayout(_area, 1);
    _ref.watch(fixedExpensesProvider, [this] { render(); });
    _ref.watch(expenseCategoriesProvider, [this] { render(); });
    render();
}

// Opens the form for a new or a stored fixed expense with the categories as they are now; the form
// does not follow later changes. While they are not loaded the list is empty, so a new entry has
// no category to choose and cannot be saved yet.
void FixedExpenseManageDialog::openForm(std::optional<FixedExpense> fixedExpense) {
    const auto &categories = _ref.read(expenseCategoriesProvider);
    QList<ExpenseCategory> list = categories.hasValue() ? *categories.valueOrNull() : QList<ExpenseCategory>{};
    QPointer<FixedExpenseManageDialog> self(this);
    // The form is usually a child of this dialog's parent and can outlive this dialog, so the
    // callback holds a QPointer and does nothing once the dialog is gone.
    auto refresh = [self] {
        if (!self) return;
        self->_ref.invalidate(fixedExpensesProvider);
        if (self->_onSaved) self->_onSaved();
    };
    auto *form = new FixedExpenseFormDialog(_ref.container(), list, _isGroup, std::move(fixedExpense), refresh,
                                            parentWidget() ? parentWidget() : this);
    form->open();
}

// Rebuilds the list, split into active and ended entries. _active and _ended collect the names in
// the order shown and are cleared first, so they stay empty during loading, on an error and for an
// empty list.
void FixedExpenseManageDialog::render() {
    const auto &fixed = _ref.read(fixedExpensesProvider);
    const auto &categories = _ref.read(expenseCategoriesProvider);
    _active.clear();
    _ended.clear();
    if (!fixed.hasValue() || !categories.hasValue()) {
        const bool failed = fixed.hasError() || categories.hasError();
        replace(_area, _current,
                failed ? centred(this, t().error().generic(fixed.hasError() ? fixed.errorText() : categories.errorText()))
                       : static_cast<QWidget *>(new LoadingView(this)));
        return;
    }
    const auto &h = t().household().fixedExpense();
    if (fixed.valueOrNull()->isEmpty()) {
        replace(_area, _current, centred(this, h.empty(), u"receipt_long"_s, h.emptyDescription()));
        return;
    }
    // Ended once its end date's day has passed: the end date is the last day it applies.
    const QDate today = AppClock::today();
    QList<FixedExpense> active;
    QList<FixedExpense> ended;
    // With an end date of 3/31 an entry is still active on 3/31 and ended from 4/1. One without an
    // end date is always active. The provider's order is kept within both groups.
    for (const FixedExpense &f : *fixed.valueOrNull()) {
        (f.endDate() && f.endDate()->date() < today ? ended : active).append(f);
    }
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    const QList<ExpenseCategory> &list = *categories.valueOrNull();
    // Adds a heading and one card per entry; an empty group leaves out its heading too.
    auto section = [&](const QString &heading, const QList<FixedExpense> &items, bool isEnded) {
        if (items.isEmpty()) return;
        column->addWidget(UiKit::label(heading, 14, QFont::DemiBold,
                                       isEnded ? AppColorSlot::secondaryLabel : AppColorSlot::label, body));
        for (const FixedExpense &f : items) {
            (isEnded ? _ended : _active).append(f.name());
            // The entry is captured by value, because the lists it comes from are gone when
            // render() returns.
            auto *card = new Clickable([this, f] { openForm(f); }, body);
            card->setObjectName(u"householdFixedCard"_s);
            card->setAttribute(Qt::WA_StyledBackground);
            ThemeBinding::bind(card, [card, isEnded] {
                card->setStyleSheet(u"#householdFixedCard { background: %1; border-radius: 8px; }"_s.arg(
                    UiKit::hex(isEnded ? UiKit::colors().quaternaryFill() : UiKit::colors().secondaryBackground())));
            });
            auto *row = new QHBoxLayout(card);
            row->setContentsMargins(12, 10, 12, 10);
            row->setSpacing(12);
            // If the category is no longer listed or has no emoji, nothing is added and the card
            // begins with the texts.
            for (const ExpenseCategory &c : list) {
                if (c.id() == f.expenseCategoryId() && c.emoji() && !c.emoji()->isEmpty()) {
                    row->addWidget(UiKit::label(*c.emoji(), 24, QFont::Normal, AppColorSlot::label, card));
                }
            }
            auto *texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addWidget(UiKit::label(f.name(), 14, QFont::Medium, isEnded ? AppColorSlot::secondaryLabel : AppColorSlot::label, card));
            texts->addWidget(UiKit::label(h.monthlyDay(f.dayOfMonth()), 12, QFont::Normal, AppColorSlot::secondaryLabel, card));
            if (f.endDate()) {
                texts->addWidget(UiKit::label(h.endDate(slashDate(f.endDate()->date())), 12, QFont::Normal,
                                              AppColorSlot::tertiaryLabel, card));
            }
            row->addLayout(texts, 1);
            row->addWidget(UiKit::label(HouseholdFormat::yen(f.amount()), 16, QFont::DemiBold,
                                        isEnded ? AppColorSlot::secondaryLabel : AppColorSlot::label, card));
            column->addWidget(card);
        }
        column->addSpacing(8);
    };
    section(h.active(), active, false);
    section(h.ended(), ended, true);
    column->addStretch();
    QScrollArea *scroll = scrollFor(body, this);
    Kit::fitScroll(scroll, body, 600);
    replace(_area, _current, scroll);
}

// One form for both cases: with a fixed expense it is filled in, can delete and saves as an
// update; without one it starts empty and creates. The fields are made before anything that writes
// to them.
FixedExpenseFormDialog::FixedExpenseFormDialog(ProviderContainer &container, QList<ExpenseCategory> categories,
                                               bool isGroup, std::optional<FixedExpense> fixedExpense,
                                               std::function<void()> onSaved, QWidget *parent)
    : DialogFrame(400, parent), _ref(container, this), _isGroup(isGroup), _fixed(std::move(fixedExpense)),
      _onSaved(std::move(onSaved)) {
    setObjectName(u"fixedExpenseFormDialog"_s);
    const auto &h = t().household().fixedExpense();
    const auto &common = t().common();
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(0);
    // Stays null for a new entry, which has nothing to delete yet.
    QPushButton *remove = nullptr;
    if (_fixed) {
        remove = UiKit::iconButton(u"delete_outline"_s, 22, AppColorSlot::red, this);
        remove->setObjectName(u"householdFixedDelete"_s);
        remove->setToolTip(common.delete_());
        connect(remove, &QPushButton::clicked, this, [this] { launch(runRemove(this), u"FixedExpenseFormDialog"_s); });
    }
    outer->addLayout(Kit::titleRow(this, _fixed ? h.edit() : h.add(), remove, 16));
    outer->addSpacing(16);
    auto *body = new QWidget(this);
    Kit::styleFields(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _name = new QLineEdit(_fixed ? _fixed->name() : QString(), body);
    _name->setObjectName(u"householdFixedName"_s);
    _name->setPlaceholderText(h.nameHint());
    Kit::addCaptioned(column, common.name(), _name);
    _amount = Kit::amountField(body, QString(), QStringLiteral("¥"));
    _amount->setObjectName(u"householdFixedAmount"_s);
    if (_fixed) _amount->setText(Kit::amountText(_fixed->amount()));
    Kit::addCaptioned(column, common.amount(), _amount);
    _category = new QComboBox(body);
    _category->setObjectName(u"householdFixedCategory"_s);
    for (const ExpenseCategory &c : categories) {
        // The id travels as item data, so saving does not depend on the text shown and two
        // categories of the same name stay distinct.
        _category->addItem(c.emoji() && !c.emoji()->isEmpty() ? *c.emoji() + u" "_s + c.name() : c.name(), c.id());
    }
    if (_fixed) {
        int index = _category->findData(_fixed->expenseCategoryId());
        // A category that is no longer listed stays the fixed expense's own until another is chosen.
        if (index < 0) {
            // The placeholder carries the old id as its data, so saving without touching the
            // category sends the same id back.
            _category->insertItem(0, u"-"_s, _fixed->expenseCategoryId());
            index = 0;
        }
        _category->setCurrentIndex(index);
    } else {
        // A combo box selects its first item by itself when it is filled. Clearing that makes the
        // user choose, and runSave() refuses an entry without a category.
        _category->setCurrentIndex(-1);
    }
    Kit::addCaptioned(column, common.category(), _category);

    auto *dayRow = new QHBoxLayout();
    dayRow->addWidget(UiKit::label(h.dayOfMonthLabel(), 14, QFont::Normal, AppColorSlot::label, body));
    _day = new QComboBox(body);
    _day->setObjectName(u"householdFixedDay"_s);
    _day->setFixedWidth(80);
    for (int d = 1; d <= 31; ++d) _day->addItem(QString::number(d), d);
    // Day d sits at index d - 1, so 31 selects index 30. The clamp keeps a stored day outside the
    // range from selecting nothing: 0 becomes 1 and selects index 0.
    _day->setCurrentIndex(_fixed ? std::clamp(_fixed->dayOfMonth(), 1, 31) - 1 : 0);
    dayRow->addWidget(_day);
    dayRow->addStretch();
    column->addLayout(dayRow);
    column->addSpacing(12);

    auto *endRow = new QHBoxLayout();
    endRow->addWidget(UiKit::label(h.endDateLabel(), 14, QFont::Normal, AppColorSlot::secondaryLabel, body));
    _endButton = UiKit::textButton(QString(), QString(), AppColorSlot::primary, body);
    _endButton->setObjectName(u"householdFixedEndDate"_s);
    _endButton->setAutoDefault(false);
    connect(_endButton, &QPushButton::clicked, this, [this] { launch(pickEndDate(this), u"FixedExpenseFormDialog"_s); });
    endRow->addWidget(_endButton);
    _clearEnd = UiKit::iconButton(u"close"_s, 18, AppColorSlot::secondaryLabel, body);
    _clearEnd->setObjectName(u"householdFixedClearEnd"_s);
    connect(_clearEnd, &QPushButton::clicked, this, [this] { setEndDate(std::nullopt); });
    endRow->addWidget(_clearEnd);
    endRow->addStretch();
    column->addLayout(endRow);
    column->addSpacing(12);
    // Has to follow the creation of both buttons, since setEndDate() writes to them.
    setEndDate(_fixed && _fixed->endDate() ? std::optional<QDate>(_fixed->endDate()->date()) : std::nullopt);

    _memo = new QPlainTextEdit(_fixed ? _fixed->note().value_or(QString()) : QString(), body);
    _memo->setObjectName(u"householdFixedMemo"_s);
    // Tab moves on to the next control instead of being typed into the memo.
    _memo->setTabChangesFocus(true);
    // Room for two lines plus 30 px for frame and margins: a line spacing of 16 gives 62.
    _memo->setFixedHeight(QFontMetrics(_memo->font()).lineSpacing() * 2 + 30);
    Kit::addCaptioned(column, t().household().memoOptional(), _memo);
    outer->addWidget(body);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), common.cancel(), AppColorSlot::secondaryLabel, this);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _save = Kit::busyButton(_fixed ? common.update() : common.add(), AppColorSlot::primary, this);
    _save->setObjectName(u"householdFixedSave"_s);
    connect(_save, &QPushButton::clicked, this, [this] { launch(runSave(this), u"FixedExpenseFormDialog"_s); });
    buttons->addWidget(_save);
    outer->addLayout(buttons);
}

// The one place that changes the end date, so that the stored value, the button's text and the
// visibility of the clear button agree.
void FixedExpenseFormDialog::setEndDate(std::optional<QDate> date) {
    _endDate = date;
    _endButton->setText(date ? slashDate(*date) : t().household().fixedExpense().noEndDate());
    _clearEnd->setVisible(date.has_value());
}

// The flag blocks a second write, and the label is passed along because it differs between a new
// and a stored entry.
void FixedExpenseFormDialog::setSaving(bool saving) {
    _saving = saving;
    Kit::setBusy(_save, saving, _fixed ? t().common().update() : t().common().add());
}

QCoro::Task<void> FixedExpenseFormDialog::save() { return runSave(this); }
QCoro::Task<void> FixedExpenseFormDialog::remove() { return runRemove(this); }

// Checks the input and reports only the first problem, in the order name, amount, category. Then
// it copies every value into locals and leaves the write itself to runWrite().
QCoro::Task<void> FixedExpenseFormDialog::runSave(FixedExpenseFormDialog *self) {
    if (self->_saving) co_return;
    const auto &v = t().validation();
    // Trimmed, so a name of spaces counts as empty. The memo further down is sent as typed, and
    // only a wholly empty one becomes no memo.
    const QString name = self->_name->text().trimmed();
    const std::optional<double> amount = Kit::readAmount(self->_amount->text());
    const QString categoryId = self->_category->currentIndex() >= 0 ? self->_category->currentData().toString() : QString();
    QString problem;
    if (name.isEmpty()) {
        problem = v.enterName();
    } else if (!amount || *amount <= 0) {
        // Zero is refused here, although the budget dialog accepts it.
        problem = v.enterValidAmount();
    } else if (categoryId.isEmpty()) {
        problem = v.selectCategory();
    }
    if (!problem.isEmpty()) {
        Kit::showError(self, problem);
        co_return;
    }
    const int day = self->_day->currentData().toInt();
    const std::optional<Timestamp> end =
        self->_endDate ? std::optional<Timestamp>(Timestamp::local(self->_endDate->year(), self->_endDate->month(),
                                                                   self->_endDate->day()))
                       : std::nullopt;
    const QString memoText = self->_memo->toPlainText();
    const std::optional<QString> memo = memoText.isEmpty() ? std::nullopt : std::optional<QString>(memoText);
    const std::optional<QString> fixedId = self->_fixed ? std::optional<QString>(self->_fixed->id()) : std::nullopt;
    // Copied to a local so that the lambda below captures the value and not the form.
    const bool isGroup = self->_isGroup;
    const double value = *amount;
    // Only a new entry needs an id from _create; an update is addressed by the stored one.
    const QString newId = fixedId ? QString() : self->_create.id();
    // Everything is captured by value: the form can be closed while the write runs, and its fields
    // are then gone.
    QCoro::Task<void> write = runWrite(self, [=](HouseholdDataSource &source) {
        return fixedId ? source.updateFixedExpense(*fixedId, name, value, categoryId, day, end, memo)
                       : source.createFixedExpense(name, value, categoryId, day, end, memo, isGroup, newId);
    });
    co_await write;
}

// Asks first and then deletes through the same path as a save. It does nothing for a new entry or
// while a write is running.
QCoro::Task<void> FixedExpenseFormDialog::runRemove(FixedExpenseFormDialog *self) {
    if (self->_saving || !self->_fixed) co_return;
    QPointer<FixedExpenseFormDialog> guard(self);
    const auto &h = t().household().fixedExpense();
    QCoro::Task<bool> ask = ConfirmDialog::ask(self, h.delete_(), h.deleteConfirm(), t().common().delete_());
    const bool yes = co_await ask;
    // The form can disappear while the question is open, so the guard is tested before anything
    // else of self is used.
    if (!guard || !yes) co_return;
    const QString id = self->_fixed->id();
    QCoro::Task<void> write = runWrite(self, [id](HouseholdDataSource &source) { return source.deleteFixedExpense(id); });
    co_await write;
}

// The shared end of saving and deleting: sets the busy state, runs the write, then reports the
// error or closes the form. The callable is taken by value, so it and its captures stay in this
// coroutine until the write has finished.
QCoro::Task<void> FixedExpenseFormDialog::runWrite(FixedExpenseFormDialog *self,
                                                   std::function<QCoro::Task<void>(HouseholdDataSource &)> write) {
    QPointer<FixedExpenseFormDialog> guard(self);
    self->setSaving(true);
    // Held in a local for the whole wait, because the write receives only a reference to it.
    auto source = self->_ref.read(householdDataSourceProvider);
    std::exception_ptr failure;
    // Covers both an exception thrown while the task is being made and one that comes out of the
    // wait.
    try {
        QCoro::Task<void> task = write(*source);
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    // Comes before the failure check, so that after an error the button works again and the
    // entered values can be sent once more.
    self->setSaving(false);
    if (failure) {
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    // Copied before accept(), so the callback does not depend on the closed form. For a form
    // opened from the list it refreshes the list.
    const auto onSaved = self->_onSaved;
    self->accept();
    if (onSaved) onSaved();
}

// Lets the user pick a day from today up to the start of 2100. Cancelling leaves the end date as
// it was, including one already past.
QCoro::Task<void> FixedExpenseFormDialog::pickEndDate(FixedExpenseFormDialog *self) {
    const QDate today = AppClock::today();
    const QDate maximum(2100, 1, 1);
    // An end date already past opens on today, the first day that can be picked.
    const QDate initial = std::clamp(self->_endDate.value_or(today), today, maximum);
    QPointer<DatePickerDialog> picker = new DatePickerDialog(initial, today, maximum, self);
    QPointer<FixedExpenseFormDialog> guard(self);
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    // The picker is a child of the form and goes with it, so both are checked before the selected
    // date is read.
    if (!guard || !picker) co_return;
    if (result == QDialog::Accepted) self->setEndDate(picker->selectedDate());
}

// open() shows the dialog and returns at once, so the caller learns of a save only through
// onSaved. The window given as parent owns the dialog.
void showBudgetSettingDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved) {
    (new BudgetSettingDialog(container, std::move(onSaved), window))->open();
}

void showClosingDateSettingDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved) {
    (new ClosingDateSettingDialog(container, std::move(onSaved), window))->open();
}

// Here onSaved runs after every form that saved or deleted something, while the list itself stays
// open.
void showFixedExpenseManageDialog(QWidget *window, ProviderContainer &container, std::function<void()> onSaved) {
    (new FixedExpenseManageDialog(container, std::move(onSaved), window))->open();
}

} // namespace kivelo
