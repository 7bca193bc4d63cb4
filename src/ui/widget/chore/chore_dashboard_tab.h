#pragma once

#include "model/core/chore/chore_enums.h"
#include "reactive/reactive.h"

#include <QDate>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

// The chore statistics of a week, month or year (chosen in the state, so the choice survives
// leaving the tab), the members ranked by points, points by category and everyone's balance.
class ChoreDashboardTab : public QWidget {
    Q_OBJECT

public:
    explicit ChoreDashboardTab(ProviderContainer &container, QWidget *parent = nullptr);

    // The period label for `today`: "M/d - M/d" of the week, the month ("yMMM") or the year.
    static QString periodLabel(StatsPeriod period, int offset, const QDate &today);
    // The colour of a rank badge: gold, silver and bronze for the first three.
    static QColor rankColor(int rank);

    QAbstractButton *previousButton() const { return _previous; }
    QAbstractButton *nextButton() const { return _next; }
    QPushButton *periodButton(StatsPeriod period) const;
    QString periodText() const;
    QWidget *periodLabelWidget() const { return _label; }

private:
    void renderSelector();
    void render();
    void renderSections();
    QWidget *buildSummary(QWidget *parent);
    QWidget *buildRanking(QWidget *parent);
    QWidget *buildCategories(QWidget *parent);
    QWidget *buildBalances(QWidget *parent);

    WidgetRef _ref;
    QList<QPushButton *> _periods;
    QAbstractButton *_previous;
    QAbstractButton *_next;
    QWidget *_label;
    QLabel *_labelText;
    QVBoxLayout *_sections;
    QWidget *_content = nullptr;
    static constexpr int kMaxRenderPasses = 4;
    bool _rendering = false;
    bool _renderAgain = false;
};

} // namespace kivelo
