#pragma once

#include "reactive/reactive.h"

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace kivelo {

class ChoreTaskTab;

// The chore page of the desktop layout: a tab bar over the task, duty, dashboard and reward tabs.
// Each tab is made the first time it is shown and kept from then on.
class DesktopChorePage : public QWidget {
    Q_OBJECT

public:
    enum Tab { task = 0, duty = 1, dashboard = 2, reward = 3 };

    explicit DesktopChorePage(ProviderContainer &container, QWidget *parent = nullptr);

    // Answers addRequested() with the choice of what to add, over the window. (Tests of the page
    // alone leave it out.)
    void openAddDialogOnRequest();

    QTabBar *tabBar() const { return _tabs; }
    void setCurrentTab(Tab tab);
    // The tab's content, or nullptr before it was first shown.
    QWidget *tabWidget(Tab tab) const;
    ChoreTaskTab *taskTab() const;

signals:
    // The task tab's add button: the owner shows the choice of what to add.
    void addRequested();

private:
    QWidget *buildTab(Tab tab);
    void styleTabs();

    ProviderContainer &_container;
    QTabBar *_tabs;
    QStackedWidget *_stack;
    QList<QWidget *> _built;
};

} // namespace kivelo
