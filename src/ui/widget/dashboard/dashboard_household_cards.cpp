// The household totals, the open shopping items and today's chores.

#include "ui/widget/dashboard/dashboard_cards.h"

#include "i18n/locale_settings.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_state.h"
#include "state/household/household_state.h"
#include "state/shopping/shopping_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/dashboard/dashboard_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

QWidget *divider(QWidget *parent) {
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain QWidget paints its palette's Window colour only with this flag set; without it the
    // colour bound below would not show and the line would be invisible.
    line->setAutoFillBackground(true);
    ThemeBinding::bindColor(line, QPalette::Window, AppColorSlot::border);
    return line;
}

QLabel *amountLabel(const QString &text, int pixelSize, AppColorSlot slot, QWidget *parent) {
    auto *label = UiKit::label(text, pixelSize, QFont::DemiBold, slot, parent);
    // Trailing rather than right, so the amount changes sides with its label in a right-to-left
    // layout.
    label->setAlignment(Qt::AlignVCenter | Qt::AlignTrailing);
    return label;
}

// A label on the leading side and an amount on the trailing one.
QWidget *amountLine(QLabel *label, QLabel *amount, QWidget *parent) {
    auto *line = new QWidget(parent);
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(0, 0, 0, 0);
    // Callers create both labels under the card's body. Moving them here makes the line their
    // owner, so they are placed by its layout and deleted with it.
    label->setParent(line);
    amount->setParent(line);
    // The stretch gives all spare width to the label, which leaves the amount at its own width
    // against the trailing edge.
    h->addWidget(label, 1);
    h->addWidget(amount);
    return line;
}

} // namespace

// --- household -------------------------------------------------------------------------------

DashboardHouseholdCard::DashboardHouseholdCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().dashboard().household(); }, dashboard::iconPath("piggy-bank.svg"),
                    AppColorSlot::tertiary, dashboard::navigateTo(container, DesktopPage::household), parent),
      _ref(container, this) {
    setObjectName(u"dashboardHouseholdCard"_s);
    // Both watches lead to the same render(), which reads both totals again, so a change in either
    // one also refreshes the balance derived from the pair.
    _ref.watch(totalIncomeProvider, [this] { render(); });
    _ref.watch(totalExpenseProvider, [this] { render(); });
    // The labels are handed finished strings from t(), so new texts reach them only when the body
    // is built again.
    TextBinding::bind(this, [this] { render(); });
}

// Folds two asynchronous totals into a single body: the loop returns early with a loading or error
// body unless both totals are usable, and only then are the lines built.
void DashboardHouseholdCard::render() {
    // The income decides first (loading, error), then the expense.
    const AsyncValue<double> &income = _ref.read(totalIncomeProvider);
    const AsyncValue<double> &expense = _ref.read(totalExpenseProvider);
    // These pointers are null while a total has no value. They may be dereferenced only after the
    // loop below, which returns if either value is absent.
    const double *incomeValue = income.valueOrNull();
    const double *expenseValue = expense.valueOrNull();
    // The first total that isn't ready settles the body. With the income still on its first load
    // and the expense failed, the card shows loading; with the income failed and the expense
    // loading, it shows the error. A refresh passes the first test, so totals already known stay
    // visible meanwhile.
    for (const AsyncValue<double> *value : {&income, &expense}) {
        // The rules of AsyncValue::when: a first load shows loading, an error wins over old data.
        if (value->isLoading() && !value->isRefreshing()) {
            showLoading();
            return;
        }
        if (value->hasError()) {
            showError(t().error().failedToLoad());
            return;
        }
        // Catches a value that is neither on a first load nor failed but still holds nothing;
        // going on would dereference a null pointer after the loop.
        if (!value->hasValue()) {
            showLoading();
            return;
        }
    }
    const dashboard::HouseholdLines lines = dashboard::householdLines(*incomeValue, *expenseValue);
    // Every render builds a new body. It has the card as parent from the start and is handed over
    // through showContent() once it is complete.
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    // The same flag governs the income line here and the balance further down, so the card shows
    // either all three amounts or the expense alone.
    if (lines.showIncome) {
        auto *amount = amountLabel(lines.income, 15, AppColorSlot::blue, body);
        amount->setObjectName(u"dashboardIncome"_s);
        layout->addWidget(amountLine(
            UiKit::label(t().dashboard().monthlyIncome(), 13, QFont::Normal, AppColorSlot::secondaryLabel, body),
            amount, body));
    }
    auto *expenseAmount = amountLabel(lines.expense, 20, AppColorSlot::label, body);
    expenseAmount->setObjectName(u"dashboardExpense"_s);
    layout->addWidget(amountLine(
        UiKit::label(t().dashboard().monthlyExpense(), 13, QFont::Normal, AppColorSlot::secondaryLabel, body),
        expenseAmount, body));
    if (lines.showIncome) {
        layout->addWidget(divider(body));
        // The colour follows the flag that householdLines() returns beside the formatted text, so
        // the text never has to be parsed for its sign.
        auto *balance = amountLabel(lines.balance, 20, lines.balanceNegative ? AppColorSlot::red : AppColorSlot::green,
                                    body);
        balance->setObjectName(u"dashboardBalance"_s);
        layout->addWidget(amountLine(
            UiKit::label(t().dashboard().balance(), 14, QFont::DemiBold, AppColorSlot::label, body), balance, body));
    }
    // Takes up the height left over in the card, which is at least 280 tall, so the lines stay
    // together at the top instead of spreading out.
    layout->addStretch();
    showContent(body);
}

// --- shopping --------------------------------------------------------------------------------

DashboardShoppingCard::DashboardShoppingCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().dashboard().shoppingList(); }, dashboard::iconPath("shopping-cart.svg"),
                    AppColorSlot::quaternary, dashboard::navigateTo(container, DesktopPage::shopping), parent),
      _ref(container, this) {
    setObjectName(u"dashboardShoppingCard"_s);
    _ref.watch(shoppingListItemsProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); });
}

void DashboardShoppingCard::render() {
    const AsyncValue<QList<ShoppingListItem>> &items = _ref.read(shoppingListItemsProvider);
    // Runs one of the three callbacks, for data, error or loading, by the same rules that the
    // household card spells out by hand because it has two values to combine.
    items.when(
        [this](const QList<ShoppingListItem> &list) {
            const dashboard::ShoppingSelection selection = dashboard::selectShopping(list);
            // Tests the selected rows and not the list itself: a list that has items but yields no
            // rows also gets the empty message.
            if (selection.rows.isEmpty()) {
                showEmpty(u"shopping_cart"_s, t().dashboard().noShoppingItems());
                return;
            }
            auto *body = new QWidget(this);
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(8, 8, 8, 12);
            layout->setSpacing(2);
            for (const ShoppingListItem &item : selection.rows) {
                // The empty action leaves the row with its hover fill only; a click on it runs
                // nothing.
                auto *row = new DashboardRow({}, body);
                row->setObjectName(u"dashboardShoppingRow"_s);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(8, 8, 8, 8);
                h->setSpacing(10);
                auto *box = new DashboardMarkBox(DashboardMarkBox::Shape::square, row);
                box->setAttribute(Qt::WA_TransparentForMouseEvents); // a look only
                h->addWidget(box);
                // Item text can be of any length. The stretch gives it the width beside the box,
                // and DashboardText cuts it with an ellipsis to fit.
                h->addWidget(new DashboardText(item.content(), 14, QFont::Normal, AppColorSlot::label, row), 1);
                layout->addWidget(row);
            }
            // A moreCount of 3 adds "+3 more" under the rows; at 0 the list is complete and the
            // line is left out.
            if (selection.moreCount > 0) layout->addWidget(dashboard::moreLine(selection.moreCount, body));
            layout->addStretch();
            showContent(body);
        },
        [this](const std::exception_ptr &) {
            // The exception is not inspected: whatever the cause, the user sees the same general
            // message.
            showError(t().error().failedToLoad());
        },
        [this] { showLoading(); });
}

// --- chores ----------------------------------------------------------------------------------

DashboardChoreCard::DashboardChoreCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().chore().todayChores(); }, dashboard::iconPath("broom.svg"),
                    AppColorSlot::quaternary, dashboard::navigateTo(container, DesktopPage::chore), parent),
      _ref(container, this) {
    setObjectName(u"dashboardChoreCard"_s);
    _ref.watch(todayChoresProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); });
}

void DashboardChoreCard::render() {
    const AsyncValue<QList<Chore>> &chores = _ref.read(todayChoresProvider);
    chores.when(
        [this](const QList<Chore> &list) {
            // Unlike the shopping card, this tests the whole list before it is summarized. When
            // there are chores but none is left to do, the card still shows its progress line
            // rather than the empty message.
            if (list.isEmpty()) {
                showEmpty(u"cleaning_services"_s, t().chore().noChores());
                return;
            }
            const dashboard::ChoreSummary summary = dashboard::summarizeChores(list);
            auto *body = new QWidget(this);
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(8, 12, 8, 12);
            layout->setSpacing(2);
            auto *progress = new QWidget(body);
            auto *p = new QHBoxLayout(progress);
            // The 8 on the left adds to the body's own 8, so the icon starts 16 from the edge, in
            // line with the circles of the rows below, which have the same two margins.
            p->setContentsMargins(8, 0, 8, 8);
            p->setSpacing(8);
            p->addWidget(UiKit::icon(u"check_circle"_s, 18, AppColorSlot::green, progress));
            // The counts are passed by field name, which keeps done and total from being swapped
            // unnoticed.
            auto *count = UiKit::label(t().dashboard().choreProgress({.completed = summary.done, .total = summary.total}), 13, QFont::Normal,
                                       AppColorSlot::secondaryLabel, progress);
            count->setObjectName(u"dashboardChoreProgress"_s);
            p->addWidget(count, 1);
            // With nothing pending there are no points left to offer, so the label is omitted and
            // the count takes the full width.
            if (summary.pending > 0) {
                auto *points = UiKit::label(t().dashboard().pointsAvailable(summary.pointsAvailable), 13,
                                            QFont::Normal, AppColorSlot::tertiary, progress);
                points->setObjectName(u"dashboardChorePoints"_s);
                p->addWidget(points);
            }
            layout->addWidget(progress);
            layout->addWidget(divider(body));
            layout->addSpacing(4);
            for (const Chore &chore : summary.rows) {
                auto *row = new DashboardRow({}, body);
                row->setObjectName(u"dashboardChoreRow"_s);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(8, 8, 8, 8);
                h->setSpacing(10);
                auto *circle = new DashboardMarkBox(DashboardMarkBox::Shape::circle, row);
                // The circle is a button by type; this lets mouse events through to the row
                // beneath, so it can't be pressed.
                circle->setAttribute(Qt::WA_TransparentForMouseEvents);
                h->addWidget(circle);
                h->addWidget(new DashboardText(chore.title(), 14, QFont::Normal, AppColorSlot::label, row), 1);
                // Added without a stretch, so the points keep their full width and a long title is
                // shortened instead.
                h->addWidget(UiKit::label(QString::number(chore.points()) + u" pt"_s, 13, QFont::DemiBold,
                                          AppColorSlot::tertiary, row));
                layout->addWidget(row);
            }
            if (summary.moreCount > 0) layout->addWidget(dashboard::moreLine(summary.moreCount, body));
            layout->addStretch();
            showContent(body);
        },
        [this](const std::exception_ptr &) {
            showError(t().error().failedToLoad());
        },
        [this] { showLoading(); });
}

} // namespace kivelo
