#pragma once

#include "foundation/core/timestamp.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QWidget>

namespace kivelo {

// A category's monthly totals as bars (oldest left, as the months arrive reversed), the shown
// month's bar in full colour and the others faint, the value axis labelled in compact amounts
// ("1.5万") at every half of the largest total, and month names below. Drawn in a band 160 high.
class TrendBarChart : public QWidget {
    Q_OBJECT

public:
    struct Bar {
        Timestamp month;
        double total = 0.0;
    };

    explicit TrendBarChart(QWidget *parent = nullptr);

    // `months` as received (latest first); `shownMonth` picks the highlighted bar; isExpense picks
    // the expense or the income colour.
    void setData(QList<Bar> months, QDate shownMonth, bool isExpense);
    // The bars left to right as drawn.
    const QList<Bar> &bars() const { return _bars; }
    int highlightedIndex() const;

    QSize sizeHint() const override { return QSize(400, 160); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<Bar> _bars;
    QDate _shown;
    bool _isExpense = true;
};

} // namespace kivelo
