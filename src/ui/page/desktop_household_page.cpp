/*
 * Builds the household book page: a side panel that picks the book and the view, with a header and
 * a content area beside it. Shared state lives in the container's providers. Clicks write there,
 * the page's watches answer by building a new header or content, and replaceIn() swaps it for the
 * old one. The content is one of four widgets: category list, balance history, category detail or
 * entry detail, which watch their own values and show rows, a loading view or a failure. Going
 * from list to category to entry is a change of householdContentStateProvider.
 */
#include "ui/page/desktop_household_page.h"

#include "data/image_data_source.h"
#include "design_system/app_text_button.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "state/household/household_state.h"
#include "ui/auth/scheme_colors.h"
#include "ui/components/page_failure_cover.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/household/household_category_dialog.h"
#include "ui/widget/household/household_dialog_kit.h"
#include "ui/widget/household/category_pie_chart.h"
#include "ui/widget/household/household_entry_dialog.h"
#include "ui/widget/household/household_settings_dialogs.h"
#include "ui/widget/household/household_format.h"
#include "ui/widget/household/household_rows.h"
#include "ui/widget/household/receipt_viewer_dialog.h"
#include "ui/widget/household/trend_bar_chart.h"
#include "ui/components/ui_kit.h"
#include "ui/layout/sidebar_item.h"
#include "widgets/clickable.h"
#include "widgets/network_image.h"
#include "widgets/virtual_list.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Stand in for a category without an emoji of its own, in the rows as in the state handed to the
// category detail.
const QString kExpenseEmoji = u"💰"_s;
const QString kIncomeEmoji = u"💵"_s;

AppColors colors() { return AppTheme::colors(); }

// Sizes are in pixels, not points, because the paint methods below place text in rectangles of
// fixed pixel height: a 15 px line has to fit its 22 px box whatever the screen's font scaling.
QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

// Day 1 exists in each month, so the timestamp is valid for whatever day `month` carries; the
// year-and-month pattern leaves the day out of the text.
QString monthText(QDate month) {
    return UiKit::formatDate(Timestamp::local(month.year(), month.month(), 1), u"yMMM"_s);
}

// Puts `view` in the layout in place of what was there.
void replaceIn(QVBoxLayout *area, QWidget *&current, QWidget *view) {
    // `current` is the caller's own pointer, taken by reference: it is null on the first call and
    // afterwards names the view in place, so callers must not delete that view themselves.
    if (current) {
        area->removeWidget(current);
        // Deleted later, not at once: the swap can be set off by a click on a button inside the
        // old view, such as the header's month arrows, and that button must outlive its own
        // signal.
        current->deleteLater();
    }
    current = view;
    area->addWidget(view, 1);
}

QWidget *centredText(const QString &text, QWidget *parent) {
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    auto *label = UiKit::label(text, 14, QFont::Normal, AppColorSlot::secondaryLabel, holder);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return holder;
}

QWidget *errorText(QWidget *parent) { return centredText(t().error().occurredGeneric(), parent); }

// A view without categories: centred, a large faint icon, the message and a text button.
QWidget *noCategories(const QString &message, const QString &icon, const QString &actionLabel,
                      std::function<void()> action, QWidget *parent) {
    auto *holder = new QWidget(parent);
    holder->setObjectName(u"householdNoCategories"_s);
    auto *column = new QVBoxLayout(holder);
    column->addStretch(1);
    auto *mark = new MaterialIconView(icon, 64, QColor(), holder);
    column->addWidget(mark, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto *text = UiKit::label(message, 15, QFont::Normal, AppColorSlot::secondaryLabel, holder);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(8);
    auto *button = new QPushButton(actionLabel, holder);
    button->setObjectName(u"householdAddCategory"_s);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, holder, [action = std::move(action)] { action(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    ThemeBinding::bind(holder, [mark, button] {
        mark->setColor(colors().tertiaryLabel());
        const QColor ink = SchemeColors::current().primary;
        QColor hover = ink;
        hover.setAlphaF(0.08);
        button->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: none; border-radius: 8px;"
                              " padding: 8px 12px; font-weight: 500; } QPushButton:hover { background: %2; }"_s
                                  .arg(UiKit::hex(ink), UiKit::hex(hover)));
    });
    return holder;
}

// One category row as the lists and the chart use it, for expenses and incomes alike.
struct CategoryRow {
    QString id;
    QString name;
    QString emoji;
    double total = 0.0;
    // Empty for incomes and for an expense category without a budget amount. A budget of 0 is not
    // empty: the row still shows it and counts what remains from it.
    std::optional<double> budget;
};

QList<CategoryRow> rowsOf(const QList<MonthlyExpenseAndBudget> &rows) {
    QList<CategoryRow> out;
    // A category without a total counts as 0, so it keeps its row and can still be opened.
    for (const auto &r : rows) {
        out.append({r.categoryId(), r.categoryName(), r.emoji(), r.totalExpense().value_or(0.0), r.amount()});
    }
    return out;
}

QList<CategoryRow> rowsOf(const QList<MonthlyIncomeAndBudget> &rows) {
    QList<CategoryRow> out;
    // The last member stays empty: income rows carry no budget, which is what keeps the budget
    // line and the remaining amount out of paintRow().
    for (const auto &r : rows) out.append({r.categoryId(), r.categoryName(), r.emoji(), r.totalIncome().value_or(0.0), {}});
    return out;
}

// Mirrors `r` inside `inner` when the layout runs right to left and returns it unchanged
// otherwise, so the paint methods can reckon in left-to-right positions. With `inner` from 16 to
// 315, a 40 px box at 16 to 55 lands at 276 to 315.
QRect leading(const QWidget *w, const QRect &inner, const QRect &r) {
    return QStyle::visualRect(w->layoutDirection(), inner, r);
}

// A bordered two-state button of the list/pie toggle, filled in its accent while chosen.
class ToggleButton : public QPushButton {
public:
    ToggleButton(QString icon, AppColorSlot accent, QWidget *parent)
        : QPushButton(parent), _icon(std::move(icon)), _accent(accent) {
        // Qt flips a checkable button by itself on a click, before `clicked` is sent. The owner
        // therefore sets both buttons again from its own state, see
        // CategoryListContent::showMode().
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setAutoDefault(false);
        ThemeBinding::bind(this, [this] { restyle(); });
        connect(this, &QPushButton::toggled, this, [this] { restyle(); });
    }

    void restyle() {
        const AppColors c = colors();
        const QColor a = c.color(_accent);
        QColor fill = a;
        fill.setAlphaF(0.1);
        const bool on = isChecked();
        // The icon is a finished picture that the style sheet's colour does not reach, so it is
        // drawn anew in the colour of the current state.
        setIcon(MaterialIcon::pixmap(_icon, 16, on ? a : c.secondaryLabel()));
        setStyleSheet(u"QPushButton { border: 1px solid %1; border-radius: 8px; padding: 4px 10px; background: %2;"
                      " color: %3; font-weight: %4; }"_s.arg(UiKit::hex(on ? a : c.border()),
                                                             on ? UiKit::hex(fill) : u"transparent"_s,
                                                             UiKit::hex(on ? a : c.secondaryLabel()),
                                                             on ? u"600"_s : u"400"_s));
    }

private:
    QString _icon;
    AppColorSlot _accent;
};

// --- the view's category lists ----------------------------------------------------------------

class CategoryListContent : public QWidget {
public:
    // One class serves expenses and incomes. `isExpense` is fixed for its lifetime and picks the
    // provider watched, the texts and the accent; the page makes a new widget when the view
    // changes.
    CategoryListContent(ProviderContainer &container, bool isExpense, QWidget *parent)
        : QWidget(parent), _ref(container, this), _isExpense(isExpense) {
        setObjectName(isExpense ? u"householdExpenseList"_s : u"householdIncomeList"_s);
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        if (isExpense) {
            _ref.watch(monthlyExpensesAndBudgetsProvider, [this] { render(); });
        } else {
            _ref.watch(monthlyIncomesAndBudgetsProvider, [this] { render(); });
        }
        render();
    }
    // The list holds a bare pointer to _delegate. Members are destroyed before QWidget deletes the
    // children, so without this line the list would outlive the delegate it paints with. Deleting
    // a child takes it out of its parent, so it is not deleted twice.
    ~CategoryListContent() override { delete _list; }

    bool pieShown() const { return _pie; }

private:
    void render() {
        if (_isExpense) {
            renderValue(_ref.read(monthlyExpensesAndBudgetsProvider));
        } else {
            renderValue(_ref.read(monthlyIncomesAndBudgetsProvider));
        }
    }

    // Decides between rows, failure text and loading view; the row type picks the matching
    // rowsOf(). A value is tested before an error, so a failed refresh that still has its rows
    // keeps showing them.
    template<typename Rows>
    void renderValue(const AsyncValue<Rows> &value) {
        // Rows stay on screen while the same month refreshes; another month or book shows the
        // loading view.
        if (value.hasValue() && !value.isReloading()) {
            showRows(rowsOf(*value.valueOrNull()));
        } else if (value.hasError() && !value.isReloading()) {
            showStandIn(errorText(this));
        } else {
            showStandIn(new LoadingView(this));
        }
    }

    void showStandIn(QWidget *view) {
        // The old view is dropped before the new one is stored, because clearBody() works on the
        // same _standIn pointer and would otherwise throw away the new view.
        clearBody();
        _standIn = view;
        _layout->addWidget(view, 1);
    }

    void clearBody() {
        if (_standIn) {
            _standIn->deleteLater();
            _standIn = nullptr;
        }
        if (_body) {
            // The loading view takes the place of the list or chart: coming back, the list shows.
            _body->deleteLater();
            _body = nullptr;
            // The body goes later, but the list must go now: buildBody() replaces _delegate, and a
            // list still waiting for deletion could paint with the freed one.
            delete _list;
            _list = nullptr;
            _chart = nullptr;
            _pie = false;
        }
    }

    void showRows(QList<CategoryRow> rows) {
        if (rows.isEmpty()) {
            const auto &h = t().household();
            showStandIn(noCategories(_isExpense ? h.expense().noExpenseCategory() : h.income().noIncomeCategory(),
                                     _isExpense ? u"receipt_long"_s : u"account_balance_wallet"_s, h.category().add(),
                                     [this] {
                                         (new HouseholdCategoryManageDialog(_ref.container(), _isExpense, window()))
                                             ->open();
                                     },
                                     this));
            return;
        }
        // The rows are stored before the list gets its items, because its paint and click
        // callbacks look them up in _rows by index.
        _rows = std::move(rows);
        // Summed anew from 0 with each set of rows; the shares in paintRow() and the chart are
        // measured against it.
        _total = 0.0;
        for (const auto &r : _rows) _total += r.total;
        if (!_body) buildBody();
        if (_standIn) {
            _standIn->deleteLater();
            _standIn = nullptr;
        }
        QList<VirtualList::Item> items;
        for (const auto &r : _rows) {
            // The hash covers each field of the row, so a changed total or name changes its item.
            // A missing budget goes in as -1.0, which keeps it apart from a budget of 0.
            size_t h = ::qHash(r.id) ^ ::qHash(r.name) ^ ::qHash(r.emoji) ^ ::qHash(r.total) ^
                       ::qHash(r.budget.value_or(-1.0));
            items.append({r.id, h});
        }
        _list->setItems(items);
        // The share in a row depends on _total as well, which is not part of the hash: when one
        // category grows, the others' percentages move too, so the whole viewport is painted
        // again.
        _list->viewport()->update();
        updateChart();
        showMode();
    }

    void buildBody() {
        _body = new QWidget(this);
        auto *column = new QVBoxLayout(_body);
        column->setContentsMargins(0, 8, 0, 0);
        auto *bar = new QHBoxLayout();
        bar->setContentsMargins(16, 0, 16, 8);
        bar->addStretch();
        const AppColorSlot accent = _isExpense ? AppColorSlot::orange : AppColorSlot::green;
        auto *listButton = new ToggleButton(u"list"_s, accent, _body);
        listButton->setObjectName(u"householdListToggle"_s);
        auto *pieButton = new ToggleButton(u"pie_chart"_s, accent, _body);
        pieButton->setObjectName(u"householdPieToggle"_s);
        TextBinding::bind(listButton, [listButton, pieButton] {
            listButton->setText(t().household().view().list());
            pieButton->setText(t().household().view().pieChart());
        });
        bar->addWidget(listButton);
        bar->addWidget(pieButton);
        column->addLayout(bar);
        connect(listButton, &QPushButton::clicked, this, [this] { setPie(false); });
        connect(pieButton, &QPushButton::clicked, this, [this] { setPie(true); });
        _listButton = listButton;
        _pieButton = pieButton;

        // The delegate comes before the list, which gets a plain pointer to it. Its three
        // callbacks paint a row, give the fixed height of 64 and open the category of a clicked
        // row; they read _rows at the time of the call, not as it is now.
        _delegate = std::make_unique<HouseholdRows>(
            [this](QPainter &p, const QRect &r, int i, bool hovered) { paintRow(p, r, i, hovered); },
            [](int) { return 64; }, [this](int i) { open(_rows.at(i).id, _rows.at(i).name, _rows.at(i).emoji,
                                                         _rows.at(i).budget); });
        _list = new VirtualList(_delegate.get(), _body);
        _list->setObjectName(u"householdCategoryRows"_s);
        _list->setFrameShape(QFrame::NoFrame);
        column->addWidget(_list, 1);

        _chartScroll = new QScrollArea(_body);
        _chartScroll->setFrameShape(QFrame::NoFrame);
        _chartScroll->setWidgetResizable(true);
        // Made without a parent: setWidget() below hands it to the scroll area. Its callback ends
        // in the same open() as a click on a list row, so both presentations lead to the same
        // detail.
        _chart = new CategoryPieChart([this](const CategoryChartData &e) {
            open(e.categoryId, e.categoryName, e.emoji, _isExpense ? e.budget : std::nullopt);
        });
        _chart->setObjectName(u"householdPieChart"_s);
        _chartScroll->setWidget(_chart);
        column->addWidget(_chartScroll, 1);
        _layout->addWidget(_body, 1);
    }

    void setPie(bool pie) {
        _pie = pie;
        showMode();
    }

    void showMode() {
        if (!_body) return;
        // Set from _pie rather than left to the click: a click on the chosen button has just
        // unchecked it, and this checks it again.
        _listButton->setChecked(!_pie);
        _pieButton->setChecked(_pie);
        _list->setVisible(!_pie);
        _chartScroll->setVisible(_pie);
    }

    void updateChart() {
        CategoryPieChart::Input input;
        for (int i = 0; i < _rows.size(); ++i) {
            const auto &r = _rows.at(i);
            input.entries.append({r.id, r.name, r.emoji, r.total, i, _isExpense ? r.budget : std::nullopt});
        }
        // Both lists are the same here, since no category is filtered out or grouped before the
        // chart gets them.
        input.allEntries = input.entries;
        input.total = _total;
        input.isExpense = _isExpense;
        if (_isExpense) {
            double budget = 0.0;
            for (const auto &r : _rows) budget += r.budget.value_or(0.0);
            // Categories without a budget add nothing: 30,000, none and 20,000 give 50,000. A sum
            // of 0 leaves totalBudget unset, so the chart is given no budget at all.
            if (budget > 0) input.totalBudget = budget;
        }
        _chart->setInput(input);
    }

    void open(const QString &id, const QString &name, QString emoji, std::optional<double> budget) {
        // Filled in here, so that the header, which shows the state's emoji as it is, is not left
        // with an empty label.
        if (emoji.isEmpty()) emoji = _isExpense ? kExpenseEmoji : kIncomeEmoji;
        // The change of state is the whole navigation: the page watches this provider and puts the
        // category detail in place of this widget. `id` and `name` may point into _rows, which is
        // why it matters that replaceIn() deletes the old view later.
        _ref.set(householdContentStateProvider,
                 HouseholdContentState::categoryDetail(id, name, emoji, _isExpense ? budget : std::nullopt,
                                                       _isExpense));
    }

    void paintRow(QPainter &p, const QRect &r, int i, bool hovered) {
        // The index comes from the list and the rows from the last load; an index outside the
        // present rows paints nothing.
        if (i < 0 || i >= _rows.size()) return;
        const CategoryRow &row = _rows.at(i);
        const AppColors c = colors();
        if (hovered) p.fillRect(r, c.secondaryFill());
        // r.bottom() is the last pixel line inside the row, so the separator belongs to this row
        // and is not painted over by the next one.
        p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c.separator());
        const QRect inner = r.adjusted(16, 0, -16, 0);
        p.setFont(pixelFont(24));
        p.setPen(c.label());
        p.drawText(leading(this, inner, QRect(inner.left(), r.top() + 12, 40, 40)), Qt::AlignCenter,
                   row.emoji.isEmpty() ? (_isExpense ? kExpenseEmoji : kIncomeEmoji) : row.emoji);
        // Right: the total, and "/ budget" below it.
        p.setFont(pixelFont(15, QFont::Bold));
        const QString total = HouseholdFormat::yen(row.total);
        // The parts of a row share its width by fixed numbers. In a row 600 wide, `inner` spans 16
        // to 583: the amounts take 359 to 558, the arrow 563 to 582 and the name 68 to 353.
        // Changing one width means checking the others, as nothing else keeps them from
        // overlapping.
        const QRect amounts = leading(this, inner, QRect(inner.right() - 200 - 24, r.top() + 10, 200, 22));
        p.setPen(_isExpense ? c.label() : c.green());
        p.drawText(amounts, Qt::AlignVCenter | Qt::AlignTrailing, total);
        if (row.budget) {
            p.setFont(pixelFont(12));
            p.setPen(c.secondaryLabel());
            p.drawText(amounts.translated(0, 22), Qt::AlignVCenter | Qt::AlignTrailing,
                       HouseholdFormat::isolated(u"/ "_s + HouseholdFormat::yen(*row.budget)));
        }
        p.setFont(pixelFont(18));
        p.setPen(c.secondaryLabel());
        p.drawText(leading(this, inner, QRect(inner.right() - 20, r.top(), 20, r.height())), Qt::AlignCenter,
                   layoutDirection() == Qt::RightToLeft ? u"‹"_s : u"›"_s);
        // The name, and the share and remaining budget below it.
        const QRect text = leading(this, inner, QRect(inner.left() + 52, r.top() + 10, inner.width() - 52 - 230, 22));
        p.setFont(pixelFont(15, QFont::Medium));
        p.setPen(c.label());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                   p.fontMetrics().elidedText(row.name, Qt::ElideRight, text.width()));
        p.setFont(pixelFont(12));
        p.setPen(c.secondaryLabel());
        const QString shareText = QString::number(HouseholdFormat::share(row.total, _total), 'f', 1) + u"%"_s;
        p.drawText(text.translated(0, 22), Qt::AlignVCenter | Qt::AlignLeading, shareText);
        if (row.budget) {
            // Spending above the budget makes this negative and red: a budget of 30,000 and a
            // total of 32,000 leave -2,000. Exactly 0 left still counts as within the budget and
            // is green.
            const double remaining = *row.budget - row.total;
            // The remaining amount follows the share on the same line, 12 px after its measured
            // end, so the font set for the share has to be still in use here.
            const int shift = p.fontMetrics().horizontalAdvance(shareText) + 12;
            // In a right-to-left layout the line begins at the right, so the space for the share
            // is cut from the right edge instead of the left.
            const QRect rem = layoutDirection() == Qt::RightToLeft ? text.translated(0, 22).adjusted(0, 0, -shift, 0)
                                                                   : text.translated(0, 22).adjusted(shift, 0, 0, 0);
            p.setPen(remaining >= 0 ? c.green() : c.red());
            p.drawText(rem, Qt::AlignVCenter | Qt::AlignLeading,
                       t().household().budget().remaining() + u" "_s +
                           HouseholdFormat::isolated(HouseholdFormat::yen(remaining)));
        }
    }

    WidgetRef _ref;
    bool _isExpense;
    bool _pie = false;
    QVBoxLayout *_layout = nullptr;
    QWidget *_standIn = nullptr;
    QWidget *_body = nullptr;
    QPushButton *_listButton = nullptr;
    QPushButton *_pieButton = nullptr;
    QScrollArea *_chartScroll = nullptr;
    CategoryPieChart *_chart = nullptr;
    // Must outlive _list, which points to it; the destructor and clearBody() keep that order.
    std::unique_ptr<HouseholdRows> _delegate;
    VirtualList *_list = nullptr;
    QList<CategoryRow> _rows;
    double _total = 0.0;
};

// --- the balance history ----------------------------------------------------------------------

class BalanceHistoryContent : public QWidget {
public:
    BalanceHistoryContent(ProviderContainer &container, QWidget *parent)
        : QWidget(parent), _ref(container, this) {
        setObjectName(u"householdBalanceHistory"_s);
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _delegate = std::make_unique<HouseholdRows>(
            [this](QPainter &p, const QRect &r, int i, bool) { paintRow(p, r, i); }, [](int) { return 64; });
        _ref.watch(balanceHistoryProvider, [this] { render(); });
        render();
    }
    ~BalanceHistoryContent() override { delete _list; }

private:
    void render() {
        const auto &value = _ref.read(balanceHistoryProvider);
        if (value.hasValue() && !value.isReloading()) {
            _rows = *value.valueOrNull();
            // With no rows the text takes the list's place, and show() clears _list, so the next
            // rows build a new one.
            if (_rows.isEmpty()) return show(centredText(t().error().noData(), this));
            // The list is made once and kept over refreshes, which then just replace its items.
            if (!_list) {
                _list = new VirtualList(_delegate.get(), this);
                _list->setObjectName(u"householdBalanceRows"_s);
                _list->setFrameShape(QFrame::NoFrame);
                show(_list);
            }
            QList<VirtualList::Item> items;
            for (const auto &row : _rows) items.append({row.balanceDate().toIso8601(), qHash(row)});
            _list->setItems(items);
            _list->viewport()->update();
        } else if (value.hasError() && !value.isReloading()) {
            show(errorText(this));
        } else {
            show(new LoadingView(this));
        }
    }

    // Hides QWidget::show() within this class: here show(view) puts a view in the area. Passing
    // the view already in place does nothing, so it is not marked for deletion while still in use.
    void show(QWidget *view) {
        if (_current == view) return;
        if (_current) {
            // The list is about to be deleted, so the pointer must go too; render() takes a null
            // _list as the sign to build another. The delegate stays, as it was made in the
            // constructor.
            if (_current == _list) _list = nullptr;
            _current->deleteLater();
        }
        _current = view;
        _layout->addWidget(view, 1);
    }

    void paintRow(QPainter &p, const QRect &r, int i) {
        if (i < 0 || i >= _rows.size()) return;
        const BalanceHistory &row = _rows.at(i);
        const AppColors c = colors();
        // Drawn at the top of each row but the first, so there is no line above the first row nor
        // below the last.
        if (i > 0) p.fillRect(QRect(r.left() + 16, r.top(), r.width() - 32, 1), c.separator());
        const QRect inner = r.adjusted(16, 0, -16, 0);
        p.setFont(pixelFont(15, QFont::Medium));
        p.setPen(c.label());
        p.drawText(leading(this, inner, QRect(inner.left(), r.top(), 100, r.height())), Qt::AlignVCenter | Qt::AlignLeading,
                   UiKit::formatDate(row.balanceDate(), u"yMMM"_s));
        // The date takes 100 px and the rest goes to three columns with two 16 px gaps. A row 600
        // wide has 568 inside: (568 - 100 - 32) / 3 = 145, and the columns start at 116, 277 and
        // 438.
        const int columnWidth = (inner.width() - 100 - 32) / 3;
        const auto &h = t().household();
        const QStringList labels{h.income().title(), h.expense().title(), h.balance().netBalance()};
        const double values[] = {row.totalIncome(), row.totalExpense(), row.netBalance()};
        const bool positive = row.netBalance() >= 0; // NaN is not
        // Labels, values and colours share one order: income, expense, net. Index k picks from all
        // three, so they have to be changed together.
        const QColor colours[] = {c.green(), c.orange(), positive ? c.green() : c.red()};
        for (int k = 0; k < 3; ++k) {
            const QRect column = leading(this, inner, QRect(inner.left() + 100 + k * (columnWidth + 16), r.top() + 10,
                                                            columnWidth, 44));
            p.setFont(pixelFont(11));
            p.setPen(c.secondaryLabel());
            // The 44 px column is split in two: the caption keeps the upper 20 px, and the value
            // below starts at 20 and has 24.
            p.drawText(column.adjusted(0, 0, 0, -24), Qt::AlignTrailing | Qt::AlignVCenter, labels.at(k));
            p.setFont(pixelFont(15, k == 2 ? QFont::Bold : QFont::Normal));
            p.setPen(colours[k]);
            p.drawText(column.adjusted(0, 20, 0, 0), Qt::AlignTrailing | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(HouseholdFormat::yen(values[k]), Qt::ElideLeft, column.width()));
        }
    }

    WidgetRef _ref;
    QVBoxLayout *_layout = nullptr;
    QWidget *_current = nullptr;
    std::unique_ptr<HouseholdRows> _delegate;
    VirtualList *_list = nullptr;
    QList<BalanceHistory> _rows;
};

// --- one category of the month ------------------------------------------------------------------

// An entry of the category detail: expenses and incomes alike.
struct EntryRow {
    QString id;
    QString name;
    double amount = 0.0;
    Timestamp date;
};

class CategoryDetailContent : public QWidget {
public:
    // Shows one category of the month in three bands: the sum with the budget, the trend of recent
    // months, and the entries by day. Category, kind and budget come from `state`, kept as a copy;
    // the month and the book are watched and lead to new entries through watchMonth().
    CategoryDetailContent(ProviderContainer &container, HouseholdContentState state, QWidget *parent)
        : QWidget(parent), _ref(container, this), _state(std::move(state)) {
        setObjectName(u"householdCategoryDetail"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        _summary = new QWidget(this);
        _summary->setFixedHeight(72);
        _summary->setAutoFillBackground(true);
        ThemeBinding::bindColor(_summary, QPalette::Window, AppColorSlot::secondaryBackground);
        auto *summaryRow = new QHBoxLayout(_summary);
        summaryRow->setContentsMargins(16, 8, 16, 8);
        auto *left = new QVBoxLayout();
        auto *title = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, _summary);
        TextBinding::bind(title, [title, expense = _state.isExpense] {
            title->setText(expense ? t().household().expense().thisMonthExpense()
                                   : t().household().income().thisMonthIncome());
        });
        _sum = UiKit::label(HouseholdFormat::yen(0), 22, QFont::Bold,
                             _state.isExpense ? AppColorSlot::orange : AppColorSlot::green, _summary);
        _sum->setObjectName(u"householdCategorySum"_s);
        left->addWidget(title);
        left->addWidget(_sum);
        summaryRow->addLayout(left);
        summaryRow->addStretch();
        // Shown if the category was opened with a budget. The amount is the one held in the state,
        // so it does not change while this view stays.
        if (_state.isExpense && _state.budget) {
            auto *right = new QVBoxLayout();
            auto *budgetTitle = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, _summary);
            TextBinding::bind(budgetTitle, [budgetTitle] { budgetTitle->setText(t().household().budget().title()); });
            budgetTitle->setAlignment(Qt::AlignTrailing);
            auto *budget = UiKit::label(HouseholdFormat::yen(*_state.budget), 16, QFont::Normal,
                                         AppColorSlot::label, _summary);
            budget->setAlignment(Qt::AlignTrailing);
            right->addWidget(budgetTitle);
            right->addWidget(budget);
            summaryRow->addLayout(right);
        }
        column->addWidget(_summary);
        column->addWidget(UiKit::separator(this));

        _trendArea = new QVBoxLayout();
        auto *trendHolder = new QWidget(this);
        // The fixed height keeps the entries below from jumping when the loading view, the chart
        // and the text take turns here.
        trendHolder->setFixedHeight(160);
        trendHolder->setLayout(_trendArea);
        _trendArea->setContentsMargins(0, 0, 0, 0);
        column->addWidget(trendHolder);

        _entriesArea = new QVBoxLayout();
        _entriesArea->setContentsMargins(0, 0, 0, 0);
        column->addLayout(_entriesArea, 1);

        // Row i of the list is _lines.at(i): a day heading 36 high or an entry 52 high. The three
        // callbacks depend on that match, which showEntries() sets up.
        _delegate = std::make_unique<HouseholdRows>(
            [this](QPainter &p, const QRect &r, int i, bool hovered) { paintRow(p, r, i, hovered); },
            [this](int i) { return _lines.at(i).header ? 36 : 52; },
            [this](int i) {
                if (_lines.at(i).header) return;
                // Passing _state along gives the entry's state a way back: the header's back
                // button returns to this category rather than to the list.
                _ref.set(householdContentStateProvider,
                         HouseholdContentState::itemDetail(_lines.at(i).entry.id, _state.isExpense, _state));
            });

        _ref.watch(householdShowingMonthProvider, [this] { watchMonth(); });
        _ref.watch(useGroupHouseholdProvider, [this] { watchMonth(); });
        if (_state.isExpense) {
            // Keyed by category alone, so a new month does not exchange this watch; watchMonth()
            // just tells the chart which month is on show.
            _ref.watch(pastFourMonthsExpensesProvider(_state.categoryId), [this] { renderTrend(); });
        } else {
            _ref.watch(pastFourMonthsIncomesProvider(_state.categoryId), [this] { renderTrend(); });
        }
        // watchMonth() has to come first: it sets _key, and both renderEntries() and the chart in
        // renderTrend() read from it.
        watchMonth();
        renderTrend();
    }
    ~CategoryDetailContent() override { delete _list; }

private:
    struct Line {
        // Tells which members count: a heading uses `day` and `daySum`, an entry uses `entry` (its
        // `day` is filled, its `daySum` stays 0).
        bool header = false;
        QDate day;
        double daySum = 0.0;
        EntryRow entry;
    };

    void watchMonth() {
        const ExpenseForMonthParam key{_state.categoryId, _ref.read(householdShowingMonthProvider),
                                       _ref.read(useGroupHouseholdProvider)};
        // Nothing to do when neither the month nor the book really changed; a second watch on the
        // same key could render twice for one change.
        if (_key && *_key == key) return;
        // The old key has to be unwatched before _key is overwritten, as it is the sole record of
        // what was watched. Otherwise a late answer for the former month could still set off a
        // render.
        if (_key) {
            if (_state.isExpense) {
                _ref.unwatch(expenseForMonthProvider(*_key));
            } else {
                _ref.unwatch(incomeForMonthProvider(*_key));
            }
        }
        _key = key;
        if (_state.isExpense) {
            _ref.watch(expenseForMonthProvider(key), [this] { renderEntries(); });
        } else {
            _ref.watch(incomeForMonthProvider(key), [this] { renderEntries(); });
        }
        renderEntries();
        // The bars do not depend on the month shown, so the chart gets the same ones with the new
        // month. There is no chart while the trend is loading, has failed or is all zero.
        if (_chart) _chart->setData(_bars, key.month, _state.isExpense);
    }

    // Turns expenses or incomes into plain EntryRows, so that the grouping and painting exist
    // once. During a reload the rows may be the old ones; showEntries() ignores them unless
    // `loaded` is true.
    void renderEntries() {
        if (_state.isExpense) {
            const auto &value = _ref.read(expenseForMonthProvider(*_key));
            QList<EntryRow> rows;
            if (value.hasValue()) {
                for (const Expense &e : *value.valueOrNull()) rows.append({e.id(), e.name(), e.amount(), e.date()});
            }
            showEntries(value.hasValue() && !value.isReloading(), value.hasError() && !value.isReloading(), rows);
        } else {
            const auto &value = _ref.read(incomeForMonthProvider(*_key));
            QList<EntryRow> rows;
            if (value.hasValue()) {
                for (const Income &e : *value.valueOrNull()) rows.append({e.id(), e.name(), e.amount(), e.date()});
            }
            showEntries(value.hasValue() && !value.isReloading(), value.hasError() && !value.isReloading(), rows);
        }
    }

    // The prefix keeps the headings apart from the entries, whose own ids go into the same list.
    static QString dayId(const QDate &day) { return u"day:"_s + day.toString(Qt::ISODate); }

    void showEntries(bool loaded, bool failed, const QList<EntryRow> &rows) {
        // Stays 0 while loading or after a failure, so the sum of the former month does not stand
        // over the new one.
        double sum = 0.0;
        if (loaded) {
            for (const auto &r : rows) sum += r.amount;
        }
        _sum->setText(HouseholdFormat::yen(sum));
        if (!loaded) {
            // A failed load gives the error text for expenses and an empty area for incomes; an
            // unfinished one gives the loading view.
            show(failed ? (_state.isExpense ? errorText(this) : new QWidget(this)) : new LoadingView(this));
            return;
        }
        if (rows.isEmpty()) {
            const auto &h = t().household();
            show(new EmptyView(_state.isExpense ? h.expense().noExpenseThisMonth() : h.income().noIncomeThisMonth(),
                               _state.isExpense ? u"receipt_long"_s : u"account_balance_wallet"_s, QString(), {},
                               this));
            return;
        }
        // Day groups, latest day first; within a day the order received (latest first).
        QMap<QDate, QList<EntryRow>> days;
        for (const auto &r : rows) days[r.date.date()].append(r);
        _lines.clear();
        QList<VirtualList::Item> items;
        // QMap sorts the days upwards, so the walk goes back from the end to get the latest first;
        // the iterator must step back before use, as constEnd() points past the last day. Entries
        // of 200 and 300 on 5 May and 800 on 3 May give five lines: heading 500, 200, 300, heading
        // 800, 800.
        for (auto it = days.constEnd(); it != days.constBegin();) {
            --it;
            double daySum = 0.0;
            for (const auto &e : it.value()) daySum += e.amount;
            // A line is appended to _lines and to `items` in the same step, so that index i means
            // the same row in both.
            _lines.append({true, it.key(), daySum, {}});
            // The day's sum is part of the hash, so a changed amount also changes the item of the
            // heading above it.
            items.append({dayId(it.key()), ::qHash(daySum) ^ ::qHash(it.key().toJulianDay())});
            for (const auto &e : it.value()) {
                _lines.append({false, it.key(), 0.0, e});
                items.append({e.id, ::qHash(e.name) ^ ::qHash(e.amount)});
            }
        }
        if (!_list) {
            _list = new VirtualList(_delegate.get(), this);
            _list->setObjectName(u"householdEntryRows"_s);
            _list->setFrameShape(QFrame::NoFrame);
            _list->setContentMargins(QMargins(0, 0, 0, 80));
            show(_list);
        }
        _list->setItems(items);
        _list->viewport()->update();
    }

    // Works as in BalanceHistoryContent, on the entries area: clears _list when the list is
    // replaced, so showEntries() builds a new one for the next rows.
    void show(QWidget *view) {
        if (_current == view) return;
        if (_current) {
            if (_current == _list) _list = nullptr;
            _current->deleteLater();
        }
        _current = view;
        _entriesArea->addWidget(view, 1);
    }

    // Builds a new view for the trend on each change of its value: chart, text, empty widget after
    // a failure, or loading view. The type of the totals differs for expenses and incomes, but
    // both give `month` and `total`.
    template<typename Totals>
    void renderTrendValue(const AsyncValue<Totals> &value) {
        QWidget *view = nullptr;
        if (value.hasValue() && !value.isReloading()) {
            // Kept beyond this call, as watchMonth() gives them to the chart again when the month
            // changes.
            _bars.clear();
            bool any = false;
            for (const auto &m : *value.valueOrNull()) {
                _bars.append({m.month, m.total});
                // One month with a total other than 0 is enough for a chart: 0, 0, 1,200 and 0
                // draw it, while four zeros show the text.
                any = any || m.total != 0;
            }
            if (!any) {
                view = centredText(t().error().noData(), this);
            } else {
                _chart = new TrendBarChart(this);
                _chart->setObjectName(u"householdTrendChart"_s);
                _chart->setData(_bars, _key->month, _state.isExpense);
                view = _chart;
            }
        } else if (value.hasError() && !value.isReloading()) {
            view = new QWidget(this);
        } else {
            view = new LoadingView(this);
        }
        if (_trend) _trend->deleteLater();
        // A new chart has set _chart to `view` above, so the pointer stays. In the other cases it
        // still names the former chart, which is on its way out with _trend, and must be cleared
        // before watchMonth() uses it.
        if (view != _chart) _chart = nullptr;
        _trend = view;
        _trendArea->addWidget(view);
    }

    void renderTrend() {
        if (_state.isExpense) {
            renderTrendValue(_ref.read(pastFourMonthsExpensesProvider(_state.categoryId)));
        } else {
            renderTrendValue(_ref.read(pastFourMonthsIncomesProvider(_state.categoryId)));
        }
    }

    void paintRow(QPainter &p, const QRect &r, int i, bool hovered) {
        if (i < 0 || i >= _lines.size()) return;
        const Line &line = _lines.at(i);
        const AppColors c = colors();
        const QRect inner = r.adjusted(16, 0, -16, 0);
        if (line.header) {
            p.fillRect(r, c.secondaryBackground());
            p.setFont(pixelFont(13, QFont::DemiBold));
            p.setPen(c.label());
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeading,
                       UiKit::formatDate(Timestamp::local(line.day.year(), line.day.month(), line.day.day()),
                                          u"MMMEd"_s));
            p.setPen(c.secondaryLabel());
            p.drawText(inner, Qt::AlignVCenter | Qt::AlignTrailing, HouseholdFormat::yen(line.daySum));
            return;
        }
        if (hovered) p.fillRect(r, c.secondaryFill());
        // Half a pixel high in logical units, which makes one device pixel on a screen scaled by
        // two.
        p.fillRect(QRectF(r.left(), r.bottom() + 0.5, r.width(), 0.5), c.separator());
        p.setFont(pixelFont(15, QFont::DemiBold));
        const QString amount = HouseholdFormat::yen(line.entry.amount);
        // Measured with the semibold font set above, so the font has to be set first. The width
        // decides how much the name gets: with 78 px in a row 600 wide, the amount takes 481 to
        // 558 and the name 16 to 473, cut with an ellipsis beyond that.
        const int amountWidth = p.fontMetrics().horizontalAdvance(amount) + 8;
        p.setPen(_state.isExpense ? c.orange() : c.green());
        const QRect amountRect = leading(this, inner, QRect(inner.right() - 24 - amountWidth, r.top(), amountWidth,
                                                            r.height()));
        p.drawText(amountRect, Qt::AlignVCenter | Qt::AlignTrailing, amount);
        p.setFont(pixelFont(18));
        p.setPen(c.secondaryLabel());
        p.drawText(leading(this, inner, QRect(inner.right() - 20, r.top(), 20, r.height())), Qt::AlignCenter,
                   layoutDirection() == Qt::RightToLeft ? u"‹"_s : u"›"_s);
        p.setFont(pixelFont(15));
        p.setPen(c.label());
        const QRect name = leading(this, inner, QRect(inner.left(), r.top(), inner.width() - amountWidth - 32, r.height()));
        p.drawText(name, Qt::AlignVCenter | Qt::AlignLeading,
                   p.fontMetrics().elidedText(line.entry.name, Qt::ElideRight, name.width()));
    }

    WidgetRef _ref;
    HouseholdContentState _state;
    // Empty until the first watchMonth(), which the constructor calls before anything reads it.
    std::optional<ExpenseForMonthParam> _key;
    QWidget *_summary = nullptr;
    QLabel *_sum = nullptr;
    QVBoxLayout *_trendArea = nullptr;
    QWidget *_trend = nullptr;
    // Set while the trend area shows a chart, null otherwise; it names the same widget as _trend.
    TrendBarChart *_chart = nullptr;
    QList<TrendBarChart::Bar> _bars;
    QVBoxLayout *_entriesArea = nullptr;
    QWidget *_current = nullptr;
    std::unique_ptr<HouseholdRows> _delegate;
    VirtualList *_list = nullptr;
    QList<Line> _lines;
};

// --- one entry ------------------------------------------------------------------------------------

class ItemDetailContent : public QWidget {
public:
    // Shows one expense or income. Each change of the entry or of the chosen book builds the whole
    // detail anew, so the labels inside take their values once and need no watch of their own.
    ItemDetailContent(ProviderContainer &container, QString id, bool isExpense, QWidget *parent)
        : QWidget(parent), _ref(container, this), _id(std::move(id)), _isExpense(isExpense) {
        setObjectName(u"householdItemDetail"_s);
        _layout = new QVBoxLayout(this);
        _layout->setContentsMargins(0, 0, 0, 0);
        _ref.watch(useGroupHouseholdProvider, [this] { render(); });
        if (_isExpense) {
            _ref.watch(expenseProvider(_id), [this] { render(); });
        } else {
            _ref.watch(incomeProvider(_id), [this] { render(); });
        }
        render();
    }

private:
    void render() {
        if (_isExpense) {
            const auto &value = _ref.read(expenseProvider(_id));
            if (value.hasValue() && !value.isReloading()) {
                const auto &expense = *value.valueOrNull();
                // There are two layers here: the outer value says that the load finished, the
                // inner one whether the entry exists. A finished load without an entry gets its
                // own text instead of the error.
                if (!expense) return show(centredText(t().household().dataNotFound(), this));
                const auto &category = expense->expenseCategory();
                show(detail(expense->amount(), expense->name(),
                            category ? category->emoji().value_or(QString()) + u" "_s + category->name() : u"-"_s,
                            expense->date(), expense->note(), ExpenseExtension::images(*expense)));
            } else if (value.hasError() && !value.isReloading()) {
                show(errorText(this));
            } else {
                show(new LoadingView(this));
            }
        } else {
            const auto &value = _ref.read(incomeProvider(_id));
            if (value.hasValue() && !value.isReloading()) {
                const auto &income = *value.valueOrNull();
                if (!income) return show(centredText(t().household().dataNotFound(), this));
                const auto &category = income->incomeCategory();
                // An income is given no pictures, so detail() leaves the photo strip out.
                show(detail(income->amount(), income->name(),
                            category ? category->emoji().value_or(QString()) + u" "_s + category->name() : u"-"_s,
                            income->date(), income->note(), {}));
            } else if (value.hasError() && !value.isReloading()) {
                show(errorText(this));
            } else {
                show(new LoadingView(this));
            }
        }
    }

    void show(QWidget *view) {
        // No check for the same view, unlike in the other contents: each call here brings a newly
        // made one.
        if (_current) _current->deleteLater();
        _current = view;
        _layout->addWidget(view, 1);
    }

    QWidget *detailLine(const QString &icon, const QString &label, const QString &value, QWidget *parent) {
        auto *line = new QWidget(parent);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 12, 0, 12);
        row->setSpacing(12);
        row->addWidget(UiKit::icon(icon, 20, AppColorSlot::secondaryLabel, line), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout();
        column->setSpacing(2);
        column->addWidget(UiKit::label(label, 12, QFont::Normal, AppColorSlot::secondaryLabel, line));
        auto *valueLabel = UiKit::label(value, 15, QFont::Normal, AppColorSlot::label, line);
        valueLabel->setWordWrap(true);
        column->addWidget(valueLabel);
        row->addLayout(column, 1);
        return line;
    }

    // Builds the scrolling body for both kinds of entry from plain values. Memo and pictures get a
    // section just when there are some, and the edit button comes last.
    QWidget *detail(double amount, const QString &name, const QString &category, const Timestamp &date,
                    const std::optional<QString> &note, const QList<AppImage> &images) {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *body = new QWidget(scroll);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 24, 24, 24);
        const auto &h = t().household();
        auto *amountLabel = UiKit::label(_isExpense ? h.expense().amount() : h.income().amount(), 13, QFont::Normal,
                                          AppColorSlot::secondaryLabel, body);
        amountLabel->setAlignment(Qt::AlignCenter);
        column->addWidget(amountLabel);
        auto *amountValue = UiKit::label(HouseholdFormat::yen(amount), 32, QFont::Bold,
                                          _isExpense ? AppColorSlot::orange : AppColorSlot::green, body);
        amountValue->setObjectName(u"householdItemAmount"_s);
        amountValue->setAlignment(Qt::AlignCenter);
        column->addWidget(amountValue);
        column->addSpacing(16);
        const auto &common = t().common();
        column->addWidget(detailLine(u"label"_s, common.name(), name, body));
        column->addWidget(UiKit::separator(body));
        column->addWidget(detailLine(u"category"_s, common.category(), category, body));
        column->addWidget(UiKit::separator(body));
        column->addWidget(detailLine(u"calendar_today"_s, common.date(), UiKit::formatDate(date, u"yMMMEd"_s), body));
        column->addWidget(UiKit::separator(body));
        if (note && !note->isEmpty()) {
            column->addWidget(detailLine(u"notes"_s, common.memo(), *note, body));
            column->addWidget(UiKit::separator(body));
        }
        if (!images.isEmpty()) {
            column->addSpacing(12);
            auto *photoTitle = new QHBoxLayout();
            photoTitle->addWidget(UiKit::icon(u"photo_library"_s, 18, AppColorSlot::secondaryLabel, body));
            photoTitle->addWidget(UiKit::label(t().mood().photo(), 13, QFont::Normal, AppColorSlot::secondaryLabel, body));
            photoTitle->addStretch();
            column->addLayout(photoTitle);
            // A strip 100 high that scrolls sideways, each picture followed by a gap of 8.
            auto *stripScroll = new QScrollArea(body);
            stripScroll->setObjectName(u"householdReceiptStrip"_s);
            stripScroll->setFrameShape(QFrame::NoFrame);
            stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            stripScroll->setWidgetResizable(true);
            stripScroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
            auto *stripHolder = new QWidget(stripScroll);
            auto *strip = new QHBoxLayout(stripHolder);
            strip->setContentsMargins(0, 0, 0, 0);
            strip->setSpacing(8);
            for (int i = 0; i < images.size(); ++i) {
                auto *thumb = new ReceiptThumbnail(images.at(i), _ref.read(imageDataSourceProvider), stripHolder);
                thumb->setObjectName(u"householdReceipt%1"_s.arg(i));
                // `images` is a reference parameter, but the capture copies the list, so it is
                // still there at the click. The viewer gets the whole list and the index of the
                // picture clicked.
                QObject::connect(thumb, &ReceiptThumbnail::clicked, this, [this, images, i] {
                    auto *viewer = new ReceiptViewerDialog(images, i, _ref.read(imageDataSourceProvider), window());
                    viewer->setObjectName(u"householdReceiptViewer"_s);
                    viewer->open();
                });
                strip->addWidget(thumb);
            }
            strip->addStretch();
            stripScroll->setWidget(stripHolder);
            // The strip is 100 high; the scroll bar, shown when the pictures overflow, lies below it.
            stripScroll->setFixedHeight(100 + stripScroll->horizontalScrollBar()->sizeHint().height());
            column->addWidget(stripScroll);
        }
        column->addSpacing(24);
        auto *edit = outlinedEditButton(body);
        column->addWidget(edit, 0, Qt::AlignHCenter);
        column->addStretch();
        scroll->setWidget(body);
        return scroll;
    }

    // An outlined button with the edit icon and "Edit", in the entry's colour.
    QPushButton *outlinedEditButton(QWidget *parent) {
        // The text is set once, without a binding: on a language change the page builds its
        // content again, this button included.
        auto *edit = new QPushButton(t().common().edit(), parent);
        edit->setObjectName(u"householdItemEdit"_s);
        edit->setAutoDefault(false);
        edit->setCursor(Qt::PointingHandCursor);
        const AppColorSlot slot = _isExpense ? AppColorSlot::orange : AppColorSlot::green;
        ThemeBinding::bind(edit, [edit, slot] {
            const QColor colour = colors().color(slot);
            edit->setIcon(QIcon(MaterialIcon::pixmap(u"edit"_s, 18, colour, 2.0)));
            QColor hover = colour;
            hover.setAlphaF(0.08);
            edit->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: 1px solid %1;"
                                " border-radius: 8px; padding: 8px 20px; }"
                                " QPushButton:hover { background: %2; }"_s.arg(UiKit::hex(colour), UiKit::hex(hover)));
        });
        connect(edit, &QPushButton::clicked, this, [this] { openEditor(); });
        return edit;
    }

    // The edit dialog of the entry shown. After a save the entry and the month reload and the
    // detail stays; after a delete the content area goes back to the view's category list.
    void openEditor() {
        // The callbacks hold the container, not this view: the view may be gone when they run.
        const QString id = _id;
        if (_isExpense) {
            const auto &value = _ref.read(expenseProvider(id));
            // Two conditions: the value must be loaded and must hold an entry. Without one there
            // is nothing to edit and the click has no effect.
            if (!value.hasValue() || !*value.valueOrNull()) return;
            // What an expense's amount feeds: the category rows, the month's total, the entries by
            // month and the trend. The last two are named without a key, so the reload is not tied
            // to the category or month on show.
            const auto reloadMonth = [](ProviderContainer *c) {
                c->invalidate(monthlyExpensesAndBudgetsProvider);
                c->invalidate(totalExpenseProvider);
                c->invalidate(expenseForMonthProvider);
                c->invalidate(pastFourMonthsExpensesProvider);
            };
            // The entry itself is read again as well, so that this detail shows the saved values.
            auto updated = [c = &_ref.container(), id, reloadMonth] {
                c->invalidate(expenseProvider(id));
                reloadMonth(c);
            };
            auto deleted = [c = &_ref.container(), reloadMonth] {
                // The content state changes first, so the content area leaves the deleted entry
                // before the month's values are dropped. The entry's own provider is not
                // invalidated, as there is nothing left to read.
                c->set(householdContentStateProvider, HouseholdContentState::list());
                reloadMonth(c);
            };
            (new ExpenseEditDialog(_ref.container(), **value.valueOrNull(), updated, deleted, window()))->open();
        } else {
            const auto &value = _ref.read(incomeProvider(id));
            if (!value.hasValue() || !*value.valueOrNull()) return;
            // The income side follows the same steps with its own providers; a value added to one
            // of the two lists may need its counterpart in the other.
            const auto reloadMonth = [](ProviderContainer *c) {
                c->invalidate(monthlyIncomesAndBudgetsProvider);
                c->invalidate(totalIncomeProvider);
                c->invalidate(incomeForMonthProvider);
                c->invalidate(pastFourMonthsIncomesProvider);
            };
            auto updated = [c = &_ref.container(), id, reloadMonth] {
                c->invalidate(incomeProvider(id));
                reloadMonth(c);
            };
            auto deleted = [c = &_ref.container(), reloadMonth] {
                c->set(householdContentStateProvider, HouseholdContentState::list());
                reloadMonth(c);
            };
            (new IncomeEditDialog(_ref.container(), **value.valueOrNull(), updated, deleted, window()))->open();
        }
    }

    WidgetRef _ref;
    QString _id;
    bool _isExpense;
    QVBoxLayout *_layout = nullptr;
    QWidget *_current = nullptr;
};

// A side-panel entry: icon and label, the chosen view tinted in the expense colour.
class PanelEntry : public QWidget {
public:
    // Label and chosen state are functions, asked at each paint: after a change of language or
    // view a repaint is enough and the entry needs no rebuilding. An empty `action` gives a
    // disabled entry that takes no focus.
    PanelEntry(QString icon, std::function<QString()> label, std::function<bool()> selected,
               std::function<void()> action, QWidget *parent)
        : QWidget(parent), _icon(std::move(icon)), _label(std::move(label)), _selected(std::move(selected)),
          _action(std::move(action)) {
        setFixedHeight(44);
        // Makes Qt repaint on entering and leaving, which the highlight by underMouse() in
        // paintEvent() needs.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(_action ? Qt::StrongFocus : Qt::NoFocus);
        setCursor(_action ? Qt::PointingHandCursor : Qt::ArrowCursor);
        setEnabled(bool(_action));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors c = colors();
        // `_selected` is empty for the entries that open dialogs; they are not drawn as chosen.
        const bool on = _selected && _selected();
        const QRect r = rect().adjusted(8, 2, -8, -2);
        if (on || underMouse()) {
            QColor fill = on ? c.orange() : c.secondaryFill();
            if (on) fill.setAlphaF(0.1);
            QPainterPath path;
            path.addRoundedRect(r, 8, 8);
            p.fillPath(path, fill);
        }
        QColor iconColour = on ? c.orange() : c.secondaryLabel();
        QColor textColour = on ? c.orange() : c.label();
        if (!isEnabled()) {
            iconColour.setAlphaF(0.4);
            textColour.setAlphaF(0.4);
        }
        const QRect inner = r.adjusted(12, 0, -12, 0);
        const QRect iconBox = leading(this, inner, QRect(inner.left(), r.top() + 11, 20, 20));
        // The icon's name tells its form: a leading colon means a picture from the resources, the
        // ending "_outlined" a glyph drawn as an outline, and the rest are filled glyphs of the
        // icon font. The ending has nine characters, so "category_outlined" looks up "category".
        if (_icon.startsWith(u':')) {
            p.drawImage(iconBox.topLeft(), SidebarItem::tintedSvg(_icon, 20, iconColour, devicePixelRatioF()));
        } else if (_icon.endsWith(u"_outlined"_s)) {
            // The icon font has filled shapes only: the outlined form is the filled one's outline.
            const QString glyph = MaterialIcon::glyph(_icon.chopped(9));
            const QFont font = MaterialIcon::font(18);
            QPainterPath path;
            path.addText(0, 0, font, glyph);
            // addText() puts the glyph's baseline at 0, 0, so its real extent is measured and its
            // centre moved to the centre of the icon box.
            const QRectF bounds = path.boundingRect();
            path.translate(QRectF(iconBox).center() - bounds.center());
            p.strokePath(path, QPen(iconColour, 1.6));
        } else {
            MaterialIcon::paint(p, iconBox, _icon, iconColour);
        }
        p.setPen(textColour);
        const QRect text = leading(this, inner, QRect(inner.left() + 32, r.top(), inner.width() - 32, r.height()));
        // Long names ("Expense Category Management" and its translations) step down to 12 px
        // before anything is cut.
        const QString label = _label();
        // Tries 14, 13 and 12 px and stops at the first that fits. If none does, the painter keeps
        // the 12 px font and the text is cut with an ellipsis below.
        for (int size = 14; size >= 12; --size) {
            p.setFont(pixelFont(size, on ? QFont::DemiBold : QFont::Normal));
            if (p.fontMetrics().horizontalAdvance(label) <= text.width()) break;
        }
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        if (_action) _action();
    }
    // Return, Enter and Space run the same action as a mouse click. Other keys go to QWidget,
    // which leaves them to the parent.
    void keyPressEvent(QKeyEvent *event) override {
        if (_action && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                        event->key() == Qt::Key_Space)) {
            _action();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    QString _icon;
    std::function<QString()> _label;
    std::function<bool()> _selected;
    std::function<void()> _action;
};

} // namespace

// Sets up the fixed frame, watches the providers and renders once. The watches are split by how
// much a change touches: a new view renews all three parts, a new month the header, a new total
// just the summary.
DesktopHouseholdPage::DesktopHouseholdPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"desktopHouseholdPage"_s);
    // The page shows each value's failure where the value stands (the lists' "An error occurred",
    // nothing for a total or the closing day), so the cover watches nothing here.
    QHBoxLayout *row = PageFailureCover::fillPage(container, this, buildSidePanel()).row;
    auto *right = new QVBoxLayout();
    right->setSpacing(0);
    _headerArea = new QVBoxLayout();
    right->addLayout(_headerArea);
    right->addWidget(UiKit::separator(this));
    _contentArea = new QVBoxLayout();
    _contentArea->setContentsMargins(0, 0, 0, 0);
    right->addLayout(_contentArea, 1);
    row->addLayout(right, 1);

    // A change of view touches the chosen entry in the panel, the totals in the header and the
    // kind of list.
    _ref.watch(householdViewModeProvider, [this] {
        renderSidePanel();
        renderHeader();
        renderContent();
    });
    _ref.watch(householdContentStateProvider, [this] {
        renderHeader();
        renderContent();
    });
    // The page itself restyles just the switch; the category and entry details watch the book on
    // their own.
    _ref.watch(useGroupHouseholdProvider, [this] { renderSidePanel(); });
    _ref.watch(householdShowingMonthProvider, [this] { renderHeader(); });
    _ref.watch(closingDateProvider, [this] { renderHeader(); });
    // The totals are refilled inside the present header, so its month buttons stay in place under
    // the pointer while values arrive.
    _ref.watch(totalExpenseProvider, [this] { renderSummary(); });
    _ref.watch(totalBudgetProvider, [this] { renderSummary(); });
    _ref.watch(totalIncomeProvider, [this] { renderSummary(); });
    renderHeader();
    renderContent();

    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { update(); });
    // There may be no translation provider; the page then keeps the texts it was built with.
    // Header and content write their texts once, so a new language needs both built again.
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            renderHeader();
            renderContent();
        });
    }
}

DesktopHouseholdPage::~DesktopHouseholdPage() = default;

// Builds the panel once, from top to bottom: title, book switch, scrolling entries and two
// register buttons. It is not rebuilt later: texts are bound or asked for at paint time, and
// renderSidePanel() renews what depends on the book and the view.
QWidget *DesktopHouseholdPage::buildSidePanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(u"householdSidePanel"_s);
    panel->setFixedWidth(260);
    panel->setAutoFillBackground(true);
    ThemeBinding::bindColor(panel, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(8);

    auto *title = new QHBoxLayout();
    title->setContentsMargins(16, 0, 16, 0);
    auto *piggyBank = new QLabel(panel);
    piggyBank->setObjectName(u"householdTitlePicture"_s);
    piggyBank->setFixedSize(28, 28);
    ThemeBinding::bind(piggyBank, [piggyBank] {
        piggyBank->setPixmap(QPixmap::fromImage(SidebarItem::tintedSvg(householdPicture(HouseholdPicture::piggyBank), 28,
                                                                       colors().orange(), piggyBank->devicePixelRatioF())));
    });
    title->addWidget(piggyBank);
    auto *titleLabel = UiKit::label(QString(), 17, QFont::Bold, AppColorSlot::label, panel);
    TextBinding::bind(titleLabel, [titleLabel] { titleLabel->setText(t().household().title()); });
    title->addWidget(titleLabel, 1);
    column->addLayout(title);

    // The group / personal switch: the chosen half is a pill in the theme's surface colour, on a
    // faint track so that the pill shows on the panel in both themes.
    auto *toggleWrap = new QHBoxLayout();
    toggleWrap->setContentsMargins(16, 4, 16, 4);
    auto *toggle = new QWidget(panel);
    toggle->setObjectName(u"householdBookToggle"_s);
    toggle->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(toggle, [toggle] {
        // The object name in the selector keeps this background off the two buttons inside.
        toggle->setStyleSheet(u"#householdBookToggle { background: %1; border-radius: 10px; }"_s.arg(
            UiKit::hex(colors().tertiaryFill())));
    });
    toggleWrap->addWidget(toggle);
    auto *toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(2, 2, 2, 2);
    toggleRow->setSpacing(0);
    for (bool group : {true, false}) {
        auto *half = new QPushButton(toggle);
        half->setObjectName(group ? u"householdGroupBook"_s : u"householdPersonalBook"_s);
        half->setAutoDefault(false);
        half->setCursor(Qt::PointingHandCursor);
        TextBinding::bind(half, [half, group] {
            half->setText(group ? t().household().view().group() : t().household().view().personal());
        });
        // Looks up the chosen book when it runs, so the same function serves two callers: the
        // theme binding and, through _panelRefresh, renderSidePanel().
        auto restyle = [this, half, group] {
            const AppColors c = colors();
            // The half for the group is on when the provider holds true, the personal one when it
            // holds false, so exactly one is filled.
            const bool on = _ref.read(useGroupHouseholdProvider) == group;
            half->setStyleSheet(u"QPushButton { border: none; border-radius: 8px; padding: 6px; background: %1;"
                                " color: %2; font-weight: %3; }"_s.arg(on ? UiKit::hex(SchemeColors::current().surface)
                                                                          : u"transparent"_s,
                                                                       UiKit::hex(on ? c.label() : c.secondaryLabel()),
                                                                       on ? u"600"_s : u"400"_s));
        };
        ThemeBinding::bind(half, restyle);
        _panelRefresh.append(restyle);
        connect(half, &QPushButton::clicked, this, [this, group] {
            // The click just writes the choice; the watch on this provider restyles both halves.
            // Failed values are then read again, so a change of book is also a new try.
            _ref.set(useGroupHouseholdProvider, group);
            _ref.container().readFailedAgain();
        });
        toggleRow->addWidget(half, 1);
    }
    column->addLayout(toggleWrap);

    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    auto *entries = new QVBoxLayout(holder);
    entries->setContentsMargins(0, 0, 0, 0);
    entries->setSpacing(0);
    struct View {
        HouseholdViewMode mode;
        QString icon;
        QString name;
    };
    const QList<View> views{
        {HouseholdViewMode::expense, householdPicture(HouseholdPicture::walletArrow), u"householdExpenseView"_s},
        {HouseholdViewMode::income, householdPicture(HouseholdPicture::walletIncome), u"householdIncomeView"_s},
        {HouseholdViewMode::balance, householdPicture(HouseholdPicture::coin), u"householdBalanceView"_s}};
    for (const View &v : views) {
        // The functions capture `mode` by value, as `v` ends with the loop while the entry lives
        // on.
        auto *entry = new PanelEntry(
            v.icon,
            [mode = v.mode] {
                const auto &h = t().household();
                return mode == HouseholdViewMode::expense  ? h.expense().title()
                       : mode == HouseholdViewMode::income ? h.income().title()
                                                           : h.balance().title();
            },
            [this, mode = v.mode] { return _ref.read(householdViewModeProvider) == mode; },
            [this, mode = v.mode] {
                // The content state goes back to the list in the same click, so picking a view
                // while a category or entry is open leaves that detail.
                _ref.set(householdViewModeProvider, mode);
                _ref.set(householdContentStateProvider, HouseholdContentState::list());
                _ref.container().readFailedAgain();
            },
            holder);
        entry->setObjectName(v.name);
        entries->addWidget(entry);
    }
    struct Action {
        QString icon;
        std::function<QString()> label;
        QString name;
        std::function<void()> open;
    };
    // Each inner list is a group, set off by a line above it in the loop below. The callbacks
    // given to the dialogs name the values that are to be read again afterwards.
    const QList<QList<Action>> groups{
        {{u"category"_s, [] { return t().household().expense().categoryManagement(); }, u"householdExpenseCategories"_s,
          [this] { (new HouseholdCategoryManageDialog(_ref.container(), true, window()))->open(); }},
         {u"category_outlined"_s, [] { return t().household().income().categoryManagement(); },
          u"householdIncomeCategories"_s,
          [this] { (new HouseholdCategoryManageDialog(_ref.container(), false, window()))->open(); }}},
        {{u"savings"_s, [] { return t().household().budget().setting(); }, u"householdBudgetSetting"_s,
          [this] {
              showBudgetSettingDialog(window(), _ref.container(), [this] {
                  // Budgets appear in two places, in the category rows and as the total in the
                  // header, so both are read again.
                  _ref.invalidate(monthlyExpensesAndBudgetsProvider);
                  _ref.invalidate(totalBudgetProvider);
              });
          }},
         {u"repeat"_s, [] { return t().household().fixedExpense().management(); }, u"householdFixedExpenses"_s,
          [this] {
              showFixedExpenseManageDialog(window(), _ref.container(),
                                           [this] { _ref.invalidate(fixedExpensesProvider); });
          }}},
        {{u"calendar_today"_s, [] { return t().household().closingDate().title(); }, u"householdClosingDate"_s,
          [this] {
              showClosingDateSettingDialog(window(), _ref.container(), [this] {
                  // A new closing day moves the borders of a month, so expenses, incomes and the
                  // history are read anew.
                  _ref.invalidate(monthlyExpensesAndBudgetsProvider);
                  _ref.invalidate(monthlyIncomesAndBudgetsProvider);
                  _ref.invalidate(balanceHistoryProvider);
              });
          }}}};
    for (const auto &group : groups) {
        entries->addWidget(UiKit::separator(holder));
        for (const auto &a : group) {
            // The empty function stands for `selected`: these entries open a dialog and have no
            // chosen state.
            auto *entry = new PanelEntry(a.icon, a.label, {}, a.open, holder);
            entry->setObjectName(a.name);
            entries->addWidget(entry);
        }
    }
    entries->addStretch();
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    // Makes the two register buttons outside the scroll area, so they stay in reach when the
    // entries scroll. They pass no category to the form, unlike the button in the category header.
    for (bool expense : {true, false}) {
        auto *button = HouseholdDialogKit::textButton(
            [expense] { return expense ? t().household().expense().register_() : t().household().income().register_(); },
            expense ? AppColorSlot::orange : AppColorSlot::green, 44,
            [this, expense] {
                if (expense) {
                    (new ExpenseFormPanel(_ref.container(), std::nullopt, window()))->open();
                } else {
                    (new IncomeFormPanel(_ref.container(), std::nullopt, window()))->open();
                }
            },
            panel, householdPicture(expense ? HouseholdPicture::walletArrow : HouseholdPicture::walletIncome));
        button->setObjectName(expense ? u"householdRegisterExpense"_s : u"householdRegisterIncome"_s);
        auto *wrap = new QHBoxLayout();
        wrap->setContentsMargins(16, 0, 16, 0);
        wrap->addWidget(button);
        column->addLayout(wrap);
    }
    _sidePanel = panel;
    return panel;
}

// Renews what depends on the chosen book or view. The halves of the switch keep their colours in
// style sheets and need their refresh functions; the entries read the view while painting, so an
// update() sent to the panel's descendants is enough for them.
void DesktopHouseholdPage::renderSidePanel() {
    for (const auto &refresh : _panelRefresh) refresh();
    if (_sidePanel) _sidePanel->update();
    for (auto *child : _sidePanel->findChildren<QWidget *>()) child->update();
}

// Builds a new header for the content state and swaps it in. The list gets the month and the
// totals, a category the back button, its name, the month and a register button, and an entry just
// the back button and a title.
void DesktopHouseholdPage::renderHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(u"householdHeader"_s);
    header->setFixedHeight(72);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    const HouseholdContentState state = _ref.read(householdContentStateProvider);
    const QString backArrow = layoutDirection() == Qt::RightToLeft ? u"arrow_forward"_s : u"arrow_back"_s;

    // Shared by the list and the category form. It adds to the row at the point where it is
    // called, so the form decides where the month stands.
    auto monthNavigation = [this, header, row] {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        auto *previous = UiKit::iconButton(rtl ? u"chevron_right"_s : u"chevron_left"_s, 24, AppColorSlot::label, header);
        previous->setObjectName(u"householdPreviousMonth"_s);
        connect(previous, &QPushButton::clicked, this, [this] {
            // The month is read at the click, not when the header was built. The write comes back
            // through the watch on this provider, which builds a new header, so this button is
            // replaced by its own click.
            _ref.set(householdShowingMonthProvider,
                     HouseholdPeriod::shiftMonth(_ref.read(householdShowingMonthProvider), -1));
            _ref.container().readFailedAgain();
        });
        row->addWidget(previous);
        auto *box = new QWidget(header);
        box->setObjectName(u"householdMonthBox"_s);
        ThemeBinding::bind(box, [box] {
            box->setStyleSheet(u"#householdMonthBox { border: 1px solid %1; border-radius: 8px; }"_s.arg(
                UiKit::hex(colors().border())));
        });
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(12, 6, 12, 6);
        const QDate month = _ref.read(householdShowingMonthProvider);
        auto *monthLabel = UiKit::label(monthText(month), 16, QFont::DemiBold, AppColorSlot::label, box);
        monthLabel->setObjectName(u"householdMonthLabel"_s);
        boxRow->addWidget(monthLabel);
        const auto &closing = _ref.read(closingDateProvider);
        // The period stands beside the month once the closing day is known; without it the box
        // holds the month alone.
        if (closing.hasValue() && !closing.isReloading()) {
            auto *period = UiKit::label(HouseholdFormat::isolated(HouseholdPeriod::formatClosingDateRange(month, *closing.valueOrNull())), 12,
                                         QFont::Normal, AppColorSlot::secondaryLabel, box);
            period->setObjectName(u"householdPeriodLabel"_s);
            boxRow->addWidget(period);
        }
        row->addWidget(box);
        auto *next = UiKit::iconButton(rtl ? u"chevron_left"_s : u"chevron_right"_s, 24, AppColorSlot::label, header);
        next->setObjectName(u"householdNextMonth"_s);
        connect(next, &QPushButton::clicked, this, [this] {
            _ref.set(householdShowingMonthProvider,
                     HouseholdPeriod::shiftMonth(_ref.read(householdShowingMonthProvider), 1));
            _ref.container().readFailedAgain();
        });
        row->addWidget(next);
    };

    // Cleared before the form is chosen: the old summary goes with the old header, and for a
    // category or entry none is made, which renderSummary() tells from the null pointer.
    _summary = nullptr;
    if (state.kind == HouseholdContentState::Kind::list) {
        monthNavigation();
        row->addStretch();
        _summary = new QWidget(header);
        _summary->setObjectName(u"householdSummary"_s);
        auto *summaryRow = new QHBoxLayout(_summary);
        summaryRow->setContentsMargins(0, 0, 0, 0);
        summaryRow->setSpacing(24);
        row->addWidget(_summary);
    } else if (state.kind == HouseholdContentState::Kind::categoryDetail) {
        auto *back = UiKit::iconButton(backArrow, 24, AppColorSlot::label, header);
        back->setObjectName(u"householdBack"_s);
        back->setToolTip(t().household().navigation().back());
        connect(back, &QPushButton::clicked, this,
                [this] { _ref.set(householdContentStateProvider, HouseholdContentState::list()); });
        row->addWidget(back);
        row->addWidget(UiKit::label(state.emoji, 24, QFont::Normal, AppColorSlot::label, header));
        auto *name = UiKit::label(state.categoryName, 18, QFont::Bold, AppColorSlot::label, header);
        name->setObjectName(u"householdCategoryName"_s);
        row->addWidget(name);
        row->addStretch();
        monthNavigation();
        auto *add = UiKit::filledButton(
            u"add"_s, state.isExpense ? t().household().expense().register_() : t().household().income().register_(),
            state.isExpense ? AppColorSlot::orange : AppColorSlot::green, header);
        add->setObjectName(u"householdCategoryRegister"_s);
        add->setAutoDefault(false);
        // `state` is copied, so the form starts with the category this header was built for.
        connect(add, &QPushButton::clicked, this, [this, state] {
            if (state.isExpense) {
                (new ExpenseFormPanel(_ref.container(), state.categoryId, window()))->open();
            } else {
                (new IncomeFormPanel(_ref.container(), state.categoryId, window()))->open();
            }
        });
        row->addWidget(add);
    } else {
        auto *back = UiKit::iconButton(backArrow, 24, AppColorSlot::label, header);
        back->setObjectName(u"householdBack"_s);
        back->setToolTip(t().household().navigation().back());
        connect(back, &QPushButton::clicked, this, [this] {
            // Returns to the state the entry was opened from, so its category shows again. An
            // entry state without one goes to the list.
            const HouseholdContentState current = _ref.read(householdContentStateProvider);
            _ref.set(householdContentStateProvider,
                     current.previousState ? *current.previousState : HouseholdContentState::list());
        });
        row->addWidget(back);
        row->addWidget(UiKit::label(state.isExpense ? t().household().expense().detail()
                                                     : t().household().income().detail(),
                                     18, QFont::Bold, AppColorSlot::label, header));
        row->addStretch();
    }
    replaceIn(_headerArea, _header, header);
    renderSummary();
}

void DesktopHouseholdPage::renderSummary() {
    if (!_summary) return;
    // renderHeader() gave _summary a QHBoxLayout, which is what makes this cast valid.
    auto *row = static_cast<QHBoxLayout *>(_summary->layout());
    // Empties the row before filling it again: takeAt() hands over the item, which has to be
    // deleted here, while its widget is deleted separately.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    auto item = [this, row](const QString &name, const QString &label, const AsyncValue<double> &value,
                            AppColorSlot slot) {
        // A value that is still loading, is reloading or failed without a former one is left out
        // entirely, rather than shown as 0, which would read as a real total.
        if (!value.hasValue() || value.isReloading()) return;
        auto *box = new QWidget(_summary);
        box->setObjectName(name);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto *l = UiKit::label(label, 11, QFont::Normal, AppColorSlot::secondaryLabel, box);
        l->setAlignment(Qt::AlignTrailing);
        auto *v = UiKit::label(HouseholdFormat::yen(*value.valueOrNull()), 18, QFont::Bold, slot, box);
        v->setObjectName(name + u"Value"_s);
        v->setAlignment(Qt::AlignTrailing);
        column->addWidget(l);
        column->addWidget(v);
        row->addWidget(box);
    };
    const auto &h = t().household();
    switch (_ref.read(householdViewModeProvider)) {
    case HouseholdViewMode::expense:
        item(u"householdTotalExpense"_s, h.expense().totalExpense(), _ref.read(totalExpenseProvider), AppColorSlot::orange);
        item(u"householdTotalBudget"_s, h.budget().totalBudget(), _ref.read(totalBudgetProvider),
             AppColorSlot::secondaryLabel);
        break;
    case HouseholdViewMode::income:
        item(u"householdTotalIncome"_s, h.income().totalIncome(), _ref.read(totalIncomeProvider), AppColorSlot::green);
        break;
    // The history gives its amounts row by row, so the header shows no total for it.
    case HouseholdViewMode::balance:
        break;
    }
}

// Makes a new widget for the state and view as they are now; what should outlast the swap has to
// be held by the providers. The view mode matters just for the list, as the two details bring
// their kind in `state`.
void DesktopHouseholdPage::renderContent() {
    const HouseholdContentState state = _ref.read(householdContentStateProvider);
    QWidget *view = nullptr;
    switch (state.kind) {
    case HouseholdContentState::Kind::categoryDetail:
        view = new CategoryDetailContent(_ref.container(), state, this);
        break;
    case HouseholdContentState::Kind::itemDetail:
        // Passes the id, not the entry: ItemDetailContent reads and watches it by itself.
        view = new ItemDetailContent(_ref.container(), state.itemId, state.isExpense, this);
        break;
    case HouseholdContentState::Kind::list:
        switch (_ref.read(householdViewModeProvider)) {
        case HouseholdViewMode::expense:
            view = new CategoryListContent(_ref.container(), true, this);
            break;
        case HouseholdViewMode::income:
            view = new CategoryListContent(_ref.container(), false, this);
            break;
        case HouseholdViewMode::balance:
            view = new BalanceHistoryContent(_ref.container(), this);
            break;
        }
        break;
    }
    replaceIn(_contentArea, _content, view);
}

} // namespace kivelo
