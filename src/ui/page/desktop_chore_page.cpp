/*
 * Builds a page of four tabs whose contents are made on the first visit. The tab bar index, the
 * stack index and the Tab value are the same number, which ties together the labels, the pages and
 * the _built cache. A tab change runs through the currentChanged handler: buildTab() swaps the
 * empty placeholder for the real content, the stack brings it up, and the container reads failed
 * values again. The constructor builds and shows the task tab itself.
 */
#include "ui/page/desktop_chore_page.h"
#include "ui/widget/chore/chore_dialogs.h"

#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/chore/chore_reward_tab.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_dashboard_tab.h"
#include "ui/widget/chore/chore_duty_tab.h"
#include "ui/widget/chore/chore_task_tab.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

DesktopChorePage::DesktopChorePage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _container(container), _built(4, nullptr) {
    setObjectName(u"desktopChorePage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _tabs = new QTabBar(this);
    _tabs->setObjectName(u"choreTabBar"_s);
    _tabs->setExpanding(true);
    _tabs->setDrawBase(false);
    _tabs->setDocumentMode(true);
    for (int i = 0; i < 4; ++i) _tabs->addTab(QString());
    layout->addWidget(_tabs);
    layout->addWidget(UiKit::separator(this));
    _stack = new QStackedWidget(this);
    // The empty pages hold the indexes: without them, a tab opened out of order would be inserted
    // at the wrong place.
    for (int i = 0; i < 4; ++i) _stack->addWidget(new QWidget(_stack));
    layout->addWidget(_stack, 1);

    connect(_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // The tab bar sends -1 when it has no current tab, which is no index into _built.
        if (index < 0) return;
        buildTab(static_cast<Tab>(index));
        _stack->setCurrentIndex(index);
        // A tab brought up reads again what failed while it was away or on show (each tab shows
        // its own failure in place, beside the controls that stay usable).
        _container.readFailedAgain();
    });
    TextBinding::bind(this, [this] {
        _tabs->setTabText(task, t().chore().task());
        _tabs->setTabText(duty, t().chore().duty().title());
        _tabs->setTabText(dashboard, t().chore().dashboard());
        _tabs->setTabText(reward, t().chore().reward().title());
    });
    ThemeBinding::bind(this, [this] { styleTabs(); });
    // The bar chose tab 0 while the tabs were being added, before the handler was connected, so
    // the first tab is built here by hand.
    buildTab(task);
    _stack->setCurrentIndex(task);
}

void DesktopChorePage::styleTabs() {
    const AppColors c = UiKit::colors();
    _tabs->setStyleSheet(
        u"QTabBar { background: %1; } "
        "QTabBar::tab { background: transparent; color: %2; font-size: 16px; font-weight: 600; padding: 12px 16px; "
        "border: none; border-bottom: 3px solid transparent; } "
        "QTabBar::tab:selected { color: %3; font-weight: bold; border-bottom: 3px solid %4; }"_s.arg(
            c.background().name(QColor::HexArgb), c.secondaryLabel().name(QColor::HexArgb),
            c.label().name(QColor::HexArgb), c.accent().name(QColor::HexArgb)));
}

void DesktopChorePage::openAddDialogOnRequest() {
    connect(this, &DesktopChorePage::addRequested, this,
            [this] { showChoreAddSelectionDialog(window(), _container); });
}

QWidget *DesktopChorePage::buildTab(Tab tab) {
    if (_built[tab]) return _built[tab];
    QWidget *content = nullptr;
    switch (tab) {
    case task: {
        auto *taskTab = new ChoreTaskTab(_container, _stack);
        connect(taskTab, &ChoreTaskTab::addRequested, this, &DesktopChorePage::addRequested);
        content = taskTab;
        break;
    }
    case duty: content = new ChoreDutyTab(_container, _stack); break;
    case dashboard: content = new ChoreDashboardTab(_container, _stack); break;
    case reward: content = new ChoreRewardTab(_container, _stack); break;
    }
    QWidget *placeholder = _stack->widget(tab);
    // The order keeps the indexes right. For duty, the content goes in at 1 and pushes the
    // placeholder to 2 and the later pages one further; removing the placeholder brings them back.
    // It has to be looked up before the insertion.
    _stack->insertWidget(tab, content);
    _stack->removeWidget(placeholder);
    placeholder->deleteLater();
    _built[tab] = content;
    return content;
}

// Goes through the tab bar, so that its handler builds the tab and switches the stack.
void DesktopChorePage::setCurrentTab(Tab tab) { _tabs->setCurrentIndex(tab); }

QWidget *DesktopChorePage::tabWidget(Tab tab) const { return _built[tab]; }

ChoreTaskTab *DesktopChorePage::taskTab() const { return static_cast<ChoreTaskTab *>(_built[task]); }

} // namespace kivelo
