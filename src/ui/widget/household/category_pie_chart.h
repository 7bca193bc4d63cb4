#pragma once


#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

// One category of the ring chart.
struct CategoryChartData {
    QString categoryId;
    QString categoryName;
    QString emoji; // may be empty
    double amount = 0.0;
    std::optional<int> colorIndex;
    std::optional<double> budget;
};

// The month's categories as a ring (sections with gaps, shares of 5 % and more written inside),
// the total (and for expenses the budget and what remains of it) in the middle, and a legend below:
// categories with spending largest first, then those without behind a line that folds them open.
// A legend row reports its category. Colours come from the theme when painting.
class CategoryPieChart : public QWidget {
    Q_OBJECT

public:
    struct Input {
        QList<CategoryChartData> entries;
        double total = 0.0;
        std::optional<double> totalBudget;
        bool isExpense = true;
        QList<CategoryChartData> allEntries;
    };

    explicit CategoryPieChart(std::function<void(const CategoryChartData &)> onCategoryTap,
                              QWidget *parent = nullptr);

    // New figures keep the zero group's folding.
    void setInput(Input input);
    bool zeroGroupExpanded() const { return _expanded; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The rows of the legend as laid out now (for tests): the entry, or none for the group line.
    struct LegendRow {
        enum class Kind { main, zero, allZero, group };
        Kind kind = Kind::main;
        CategoryChartData entry;
        QRect rect;
    };
    QList<LegendRow> legendRows() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int rowHeight(const CategoryChartData &entry) const;

    Input _input;
    std::function<void(const CategoryChartData &)> _onTap;
    bool _expanded = false;
    int _hover = -1;
};

} // namespace kivelo
