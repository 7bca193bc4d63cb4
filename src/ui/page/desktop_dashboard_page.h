#pragma once

#include "reactive/reactive.h"
#include "foundation/core/app_clock.h"

#include <QDateTime>
#include <QWidget>

class QLabel;

namespace kivelo {

class DashboardCard;

// The home page: a header for today with the counts of the week's events and open todos, and
// eight cards in four rows of two that sum up the features and lead to their pages. Each card
// loads on its own: a slow or failing one neither holds nor breaks the others.
class DesktopDashboardPage : public QWidget {
    Q_OBJECT

public:
    // `now` is the moment the page's day labels and badges are worked out for.
    explicit DesktopDashboardPage(ProviderContainer &container, QWidget *parent = nullptr,
                                  QDateTime now = AppClock::now());

    QList<DashboardCard *> cards() const { return _cards; }
    QString summaryText() const;

private:
    QWidget *buildHeader();
    void renderSummary();

    WidgetRef _ref;
    QDateTime _now;
    QLabel *_summary = nullptr;
    QList<DashboardCard *> _cards;
};

} // namespace kivelo
