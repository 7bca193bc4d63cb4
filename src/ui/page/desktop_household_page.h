#pragma once

#include "reactive/reactive.h"
#include "state/household/household_state.h"

#include <QWidget>

class QVBoxLayout;

namespace kivelo {

// The household budget's page: the side panel (group/personal book, the expense, income and
// balance views, the settings entries and the register buttons) beside the header (month, period,
// totals) over the content area (the view's category lists, one category, one entry or the
// balance history). It keeps nothing of its own: the shown month, book, view and content are the
// household state's, so the page opens again as it was left.
class DesktopHouseholdPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopHouseholdPage(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopHouseholdPage() override;

    // The widget in the content area now (tests look inside).
    QWidget *content() const { return _content; }

private:
    QWidget *buildSidePanel();
    void renderSidePanel();
    void renderHeader();
    void renderContent();
    void renderSummary();

    WidgetRef _ref;
    QWidget *_sidePanel = nullptr;
    QVBoxLayout *_headerArea = nullptr;
    QWidget *_header = nullptr;
    QVBoxLayout *_contentArea = nullptr;
    QWidget *_content = nullptr;
    QWidget *_summary = nullptr;
    QList<std::function<void()>> _panelRefresh;
};

} // namespace kivelo
