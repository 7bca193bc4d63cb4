/*
 * Shows one week of meal plans in a fixed-width panel beside the recipe library. The constructor
 * builds the widgets, then watches the week start, the week's plans and the recipe pictures; a
 * change in one of them runs renderWeek, which reads all three again and picks what the week area
 * shows. User actions go the other way: the arrows, the label box, the cell menu and the recipe
 * dialog call the meal plan notifier and don't touch the grid themselves. The menu and the dialog
 * belong to the window, not the page, so their callbacks hold the page through a QPointer.
 */
#include "ui/page/desktop_meal_page.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "state/meal/meal_plan_notifier.h"
#include "state/meal/meal_state.h"
#include "ui/widget/meal/meal_cell_menu.h"
#include "ui/widget/meal/meal_week_grid.h"
#include "ui/widget/meal/recipe_detail_dialog.h"
#include "ui/widget/meal/recipe_library_panel.h"
#include "ui/widget/meal/recipe_select_dialog.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/clickable.h"
#include "foundation/core/app_clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivelo {

DesktopMealPage::DesktopMealPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(QStringLiteral("desktopMealPage"));
    // Each area shows its own failure in place: the week's plans in the grid area, the recipes in
    // the library's list area; the week arrows and the library's controls stay usable.
    QHBoxLayout *row = UiKit::sidePanelPage(this, buildWeekPanel());
    _library = new RecipeLibraryPanel(container, this);
    row->addWidget(_library, 1);

    // The panel must be built by now: renderWeek uses its labels, grid and stacked layout without
    // null checks.
    _ref.watch(mealPlanWeekStartProvider, [this] { renderWeek(); });
    _ref.watch(weekMealPlansProvider, [this] { renderWeek(); });
    _ref.watch(mealPlanRecipeImagesProvider, [this] { renderWeek(); });
    renderWeek();
}

QWidget *DesktopMealPage::buildWeekPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("mealPlanPanel"));
    panel->setFixedWidth(400);
    panel->setAutoFillBackground(true);
    ThemeBinding::bindColor(panel, QPalette::Window, AppColorSlot::groupedBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(panel);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    auto *previous = UiKit::iconButton(QStringLiteral("chevron_left"), 24, AppColorSlot::label, header);
    previous->setObjectName(QStringLiteral("previousWeek"));
    auto *next = UiKit::iconButton(QStringLiteral("chevron_right"), 24, AppColorSlot::label, header);
    next->setObjectName(QStringLiteral("nextWeek"));
    TextBinding::bind(previous, [previous, next] {
        previous->setToolTip(t().meal().plan().weekNavPrevious());
        next->setToolTip(t().meal().plan().weekNavNext());
    });
    connect(previous, &QPushButton::clicked, this, [this] { _ref.notifier(mealPlanNotifierProvider).previousWeek(); });
    connect(next, &QPushButton::clicked, this, [this] { _ref.notifier(mealPlanNotifierProvider).nextWeek(); });
    auto *labels = new QVBoxLayout();
    labels->setSpacing(2);
    _weekLabel = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, header);
    _weekLabel->setObjectName(QStringLiteral("weekLabel"));
    _weekLabel->setAlignment(Qt::AlignCenter);
    _backToThisWeek = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::primary, header);
    _backToThisWeek->setObjectName(QStringLiteral("backToThisWeek"));
    _backToThisWeek->setAlignment(Qt::AlignCenter);
    TextBinding::bind(_backToThisWeek, [this] { _backToThisWeek->setText(t().meal().plan().backToThisWeek()); });
    // The box takes clicks even while the "back" label is hidden, so the handler compares the
    // weeks first and does nothing when this week is already shown.
    auto *labelBox = new Clickable(
        [this] {
            if (_ref.read(mealPlanWeekStartProvider) != weekStartOf(AppClock::today())) {
                _ref.notifier(mealPlanNotifierProvider).goToToday();
            }
        },
        header);
    labelBox->setLayout(labels);
    labels->setContentsMargins(0, 0, 0, 0);
    // Adding the labels to the installed layout moves them from the header to the clickable box,
    // which makes both lines one click target.
    labels->addWidget(_weekLabel);
    labels->addWidget(_backToThisWeek);
    headerRow->addWidget(previous);
    headerRow->addWidget(labelBox, 1);
    headerRow->addWidget(next);
    column->addWidget(header);
    column->addWidget(UiKit::separator(panel));

    auto *area = new QWidget(panel);
    _weekArea = new QStackedLayout(area);
    auto *scroll = new QScrollArea(area);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent because the scroll area takes ownership in setWidget.
    _grid = new MealWeekGrid();
    scroll->setWidget(_grid);
    // An empty cell goes straight to choosing a recipe; a filled one opens the menu, which also
    // offers adding another.
    connect(_grid, &MealWeekGrid::cellClicked, this, [this](QDate day, MealSlot slot) {
        if (_grid->plansAt(day, slot).isEmpty()) {
            openRecipeSelect(day, slot);
        } else {
            openCellMenu(day, slot);
        }
    });
    _weekLoading = new LoadingView(area);
    _weekLoading->setObjectName(QStringLiteral("mealWeekLoading"));
    // The scroll area has to be added first, since renderWeek shows the grid by index 0. Error
    // views are appended later and don't shift it.
    _weekArea->addWidget(scroll);
    _weekArea->addWidget(_weekLoading);
    column->addWidget(area, 1);
    return panel;
}

void DesktopMealPage::renderWeek() {
    const QDate monday = _ref.read(mealPlanWeekStartProvider);
    // Adding six days gives the last day of the week, across month ends too: a week starting on 29
    // April reads "4/29 〜 5/5".
    _weekLabel->setText(monday.toString(QStringLiteral("M/d")) + QStringLiteral(" 〜 ") +
                        monday.addDays(6).toString(QStringLiteral("M/d")));
    _backToThisWeek->setVisible(monday != weekStartOf(AppClock::today()));
    const auto &plans = _ref.read(weekMealPlansProvider);
    const auto &pictures = _ref.read(mealPlanRecipeImagesProvider);
    // Pictures are optional. Without a value the grid gets an empty map and still shows the plans,
    // and the watch on the pictures renders again when they change.
    const QHash<QString, QString> map = pictures.valueOrNull() ? *pictures.valueOrNull() : QHash<QString, QString>();
    // The order of the branches matters: a settled failure wins over a value still held, while a
    // failure that is being loaded again falls through to the grid or the loading view.
    if (plans.hasError() && !plans.isLoading()) {
        // A new error view for each failure (the view takes its message once); also when an
        // earlier week's plans are still at hand, which are not this week's.
        if (_weekError) {
            // deleteLater only deletes once control is back in the event loop, so the old view is
            // taken out of the stack right away.
            _weekArea->removeWidget(_weekError);
            _weekError->deleteLater();
        }
        _weekError = new ErrorView(plans.errorText(), _weekLoading->parentWidget());
        _weekError->setObjectName(QStringLiteral("mealWeekError"));
        _weekArea->addWidget(_weekError);
        _weekArea->setCurrentWidget(_weekError);
    } else if (plans.valueOrNull() && !plans.isReloading()) {
        // A value that is being reloaded doesn't get here, as it may belong to the week shown
        // before and would appear under the new week's label; the loading view is shown instead.
        _grid->setWeek(monday, *plans.valueOrNull(), map);
        _weekArea->setCurrentIndex(0);
    } else {
        _weekArea->setCurrentWidget(_weekLoading);
    }
}

// For loaded plans this is the scroll area around the grid, not the grid itself.
QWidget *DesktopMealPage::weekAreaShown() const { return _weekArea->currentWidget(); }

// Deleting needs only the container, so it works even if the page is gone, whereas opening a
// recipe or adding one does nothing without the page. The container is held as a plain pointer and
// must outlive the menu.
MealCellMenu *DesktopMealPage::openCellMenu(QDate day, MealSlot slot) {
    QPointer<DesktopMealPage> page(this);
    ProviderContainer *container = &_ref.container();
    MealCellMenu::Actions actions;
    actions.deletePlan = [container](const QString &planId) {
        launch(container->notifier(mealPlanNotifierProvider).deleteMealPlan(planId), QStringLiteral("MealPage"));
    };
    actions.openRecipe = [page, container](const QString &recipeId) {
        if (page) showRecipeDetailDialog(page, *container, recipeId);
    };
    actions.add = [page, day, slot] {
        if (page) page->openRecipeSelect(day, slot);
    };
    auto *menu = new MealCellMenu(day, slot, _grid->plansAt(day, slot), std::move(actions), window());
    menu->open();
    return menu;
}

// Returns while the dialog is still open; the plan is added later, on acceptance. Day and slot are
// captured here, so the plan lands in the clicked cell even if the shown week has changed since.
RecipeSelectDialog *DesktopMealPage::openRecipeSelect(QDate day, MealSlot slot) {
    auto *dialog = new RecipeSelectDialog(_ref.container(), day, slot, window());
    QPointer<DesktopMealPage> page(this);
    ProviderContainer *container = &_ref.container();
    connect(dialog, &QDialog::accepted, this, [page, container, dialog, day, slot] {
        if (!page) return;
        auto &plans = container->notifier(mealPlanNotifierProvider);
        // A chosen recipe takes precedence over a memo, and accepting with neither adds nothing.
        if (dialog->chosenRecipe()) {
            launch(plans.addMealPlanWithRecipe(day, dialog->chosenRecipe()->id(), slot), QStringLiteral("MealPage"));
        } else if (dialog->chosenMemo()) {
            launch(plans.addMealPlanWithMemo(day, *dialog->chosenMemo(), slot), QStringLiteral("MealPage"));
        }
    });
    dialog->open();
    return dialog;
}

} // namespace kivelo
