/*
 * Lets the user choose a day and a meal for one recipe and writes the choice to the meal plan.
 * Selecting changes a field and calls render(), which derives the chips, the Add button and its
 * ring from the fields; a theme change runs it too. add() is a coroutine that marks the dialog as
 * saving, waits for the notifier, and then either closes the dialog or makes it ready for another
 * try. The dialog can disappear during that wait, so what add() needs afterwards is taken out
 * beforehand.
 */
#include "ui/widget/meal/add_to_meal_plan_dialog.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_plan_notifier.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/meal/meal_texts.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "foundation/core/app_clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kivelo {

namespace {
// The position ties a meal to its button: the constructor and render() both pair kSlots[i] with
// _slots[i].
constexpr MealSlot kSlots[3] = {MealSlot::breakfast, MealSlot::lunch, MealSlot::dinner};

// A selected pill is filled with the primary colour and ignores `outlined`. Otherwise the
// background is the theme's fill at 30 % of its own opacity, so 0.5 becomes 0.15.
QString pillStyle(const AppColors &c, bool selected, bool outlined, int radius) {
    QColor fill = c.fill();
    fill.setAlphaF(fill.alphaF() * 0.3);
    if (selected) {
        return QStringLiteral("QPushButton{border:none;border-radius:%1px;padding:0 14px;background:%2;color:%3;"
                              "font-size:14px;font-weight:600;}")
            .arg(radius)
            .arg(UiKit::hex(c.primary()), UiKit::hex(c.onAccent()));
    }
    // Each arg() call fills the lowest marker still left, so the calls must keep the order border,
    // radius, colours.
    return QStringLiteral("QPushButton{border:%1;border-radius:%2px;padding:0 14px;background:%3;color:%4;"
                          "font-size:14px;font-weight:400;}")
        .arg(outlined ? QStringLiteral("1px solid ") + UiKit::hex(c.primary()) : QStringLiteral("none"))
        .arg(radius)
        .arg(UiKit::hex(fill), UiKit::hex(c.label()));
}
} // namespace

AddToMealPlanDialog::AddToMealPlanDialog(ProviderContainer &container, QString recipeId, QString recipeTitle,
                                         QWidget *parent)
    : DialogFrame(448, parent), _ref(container, this), _recipeId(std::move(recipeId)),
      _day(AppClock::today()) {
    setObjectName(QStringLiteral("addToMealPlanDialog"));
    auto *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(UiKit::label(t().meal().plan().addToMealPlan(), 18, QFont::Bold, AppColorSlot::label, card()));

    auto *recipeBox = new QWidget(card());
    recipeBox->setObjectName(QStringLiteral("recipeBox"));
    recipeBox->setAttribute(Qt::WA_StyledBackground);
    auto *recipeRow = new QHBoxLayout(recipeBox);
    recipeRow->setContentsMargins(12, 10, 12, 10);
    recipeRow->addWidget(UiKit::icon(QStringLiteral("restaurant_menu"), 20, AppColorSlot::secondaryLabel, recipeBox));
    auto *title = UiKit::label(recipeTitle, 14, QFont::Medium, AppColorSlot::label, recipeBox);
    title->setWordWrap(true);
    // Room for two lines of the title; with a line spacing of 17 that is 36 pixels, and more text
    // is cut off.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    recipeRow->addWidget(title, 1);
    layout->addWidget(recipeBox);

    layout->addWidget(UiKit::label(t().meal().plan().selectDate(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    auto *dayStrip = new QScrollArea(card());
    dayStrip->setFrameShape(QFrame::NoFrame);
    dayStrip->setWidgetResizable(true);
    // The chips are 44 high; the extra height keeps a horizontal scroll bar from taking space away
    // from them.
    dayStrip->setFixedHeight(44 + dayStrip->horizontalScrollBar()->sizeHint().height());
    dayStrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dayStrip->viewport()->setAutoFillBackground(false);
    auto *days = new QWidget();
    auto *dayRow = new QHBoxLayout(days);
    dayRow->setContentsMargins(0, 0, 0, 0);
    dayRow->setSpacing(8);
    const QDate today = AppClock::today();
    for (int i = 0; i < 7; ++i) {
        const QDate day = today.addDays(i);
        _days[i] = new QPushButton(i == 0 ? t().common().today() : MealTexts::planChipText(day), days);
        _days[i]->setObjectName(QStringLiteral("dayChip%1").arg(i));
        _days[i]->setFixedHeight(44);
        _days[i]->setCursor(Qt::PointingHandCursor);
        // The day is captured by value, so each chip keeps its own date after the loop.
        connect(_days[i], &QPushButton::clicked, this, [this, day] { selectDay(day); });
        dayRow->addWidget(_days[i]);
    }
    dayRow->addStretch(1);
    // The scroll area takes ownership of the strip here, which is why it was created without a
    // parent. The layout has to be in place before this call for the strip to show.
    dayStrip->setWidget(days);
    // Must follow setWidget(), which turns the automatic background on.
    days->setAutoFillBackground(false);
    layout->addWidget(dayStrip);

    layout->addWidget(UiKit::label(t().meal().plan().selectMeal(), 14, QFont::DemiBold, AppColorSlot::label, card()));
    auto *slotRow = new QHBoxLayout();
    slotRow->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        const MealSlot slot = kSlots[i];
        // The line break puts the emoji above the name of the meal.
        _slots[i] = new QPushButton(MealTexts::slotEmoji(slot) + u'\n' + MealWeekGrid::slotLabel(slot), card());
        _slots[i]->setObjectName(QStringLiteral("slotButton%1").arg(i));
        _slots[i]->setMinimumHeight(56);
        _slots[i]->setCursor(Qt::PointingHandCursor);
        connect(_slots[i], &QPushButton::clicked, this, [this, slot] { selectSlot(slot); });
        slotRow->addWidget(_slots[i], 1);
    }
    layout->addLayout(slotRow);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto *cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, card());
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _add = UiKit::filledButton(QString(), t().common().add(), AppColorSlot::primary, card());
    _add->setObjectName(QStringLiteral("addButton"));
    _add->setMinimumWidth(88);
    // The ring lies inside the button, in the place of its text; render() empties the text
    // whenever the ring is visible.
    auto *ringRow = new QHBoxLayout(_add);
    ringRow->setContentsMargins(0, 0, 0, 0);
    _ring = new ProgressRing(20, 2, Qt::white, _add);
    ringRow->addWidget(_ring, 0, Qt::AlignCenter);
    _ring->hide();
    connect(_add, &QPushButton::clicked, this, [this] { launch(add(this), QStringLiteral("AddToMealPlanDialog")); });
    buttons->addWidget(_add);
    layout->addLayout(buttons);

    // The style sheets contain fixed colour values, so they have to be built again when the theme
    // changes.
    ThemeBinding::bind(this, [this, recipeBox] {
        const AppColors c = AppTheme::colors();
        QColor fill = c.fill();
        fill.setAlphaF(fill.alphaF() * 0.3);
        recipeBox->setStyleSheet(QStringLiteral("#recipeBox{background:%1;border-radius:8px;}").arg(UiKit::hex(fill)));
        render();
    });
}

// The day is taken as it is. One outside the seven on offer marks no chip, yet add() would still
// write it.
void AddToMealPlanDialog::selectDay(QDate day) {
    _day = day;
    render();
}

void AddToMealPlanDialog::selectSlot(MealSlot slot) {
    _slot = slot;
    render();
}

// Reads the fields and changes none of them, so it can be called after any change once the
// constructor has created the buttons.
void AddToMealPlanDialog::render() {
    const AppColors c = AppTheme::colors();
    const QDate today = AppClock::today();
    for (int i = 0; i < 7; ++i) {
        // Chip i stands for today plus i days, the same rule by which the constructor made them.
        // The chip for today has an outline while it is not selected.
        const bool selected = today.addDays(i) == _day;
        _days[i]->setStyleSheet(pillStyle(c, selected, i == 0, 22));
    }
    for (int i = 0; i < 3; ++i) {
        _slots[i]->setStyleSheet(pillStyle(c, kSlots[i] == _slot, false, 10));
    }
    // Disabling Add during a write keeps a second click from starting another one.
    _add->setEnabled(!_saving);
    _add->setText(_saving ? QString() : t().common().add());
    _ring->setVisible(_saving);
}

// Static with an explicit `self`, because the object may be gone when the coroutine resumes. After
// the wait, `self` may not be touched before the guard has been checked.
QCoro::Task<void> AddToMealPlanDialog::add(AddToMealPlanDialog *self) {
    if (self->_saving) co_return;
    ObjectGuard guard(self);
    self->_saving = true;
    self->render();
    // Copied before the wait because the day and meal buttons stay active during a write. If the
    // user switches from lunch to dinner meanwhile, the message still names lunch, the meal that
    // was written.
    const QDate day = self->_day;
    const MealSlot slot = self->_slot;
    const QString recipeId = self->_recipeId;
    ProviderContainer *container = &self->_ref.container();
    // The parent can go away during the wait as well; the pointer then becomes null.
    QPointer<QWidget> anchor = self->parentWidget();
    QCoro::Task<bool> write = container->notifier(mealPlanNotifierProvider).addMealPlanWithRecipe(day, recipeId, slot);
    const bool ok = co_await write;
    // If the dialog has been destroyed, the write has still run its course, but there is nothing
    // left to update and no message appears.
    if (!guard) co_return;
    self->_saving = false;
    if (ok) {
        // The dialog closes first, so the message belongs on the parent, which stays; the dialog
        // itself serves when there is no parent.
        self->accept();
        SnackBar::show(anchor ? anchor.data() : self, t().meal().recipe().addedToMealPlan(MealWeekGrid::slotLabel(slot)),
                       UiKit::success());
        co_return;
    }
    // Brings the Add button back and hides the ring. Day and meal are unchanged, so the user can
    // try again at once.
    self->render();
    SnackBar::show(self, t().meal().recipe().addFailed(container->read(mealPlanNotifierProvider).errorText()),
                   UiKit::error());
}

} // namespace kivelo
