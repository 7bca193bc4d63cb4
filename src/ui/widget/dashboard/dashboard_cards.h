/*
 * Gives each dashboard feature its own card class and leaves the frame, the header and the
 * switching of bodies to DashboardCard. A card holds a WidgetRef, and its render() turns the
 * current provider values into one of the base's loading, error, empty or content bodies. The
 * household, shopping and chore cards register render() in their constructors, both for provider
 * changes and for text rebinding. Their render() therefore builds the whole body from the values
 * it reads at that moment and carries nothing over from an earlier run.
 */
#pragma once

#include "reactive/reactive.h"
#include "ui/widget/dashboard/dashboard_card.h"

#include <QDateTime>

namespace kivelo {

// The eight cards of the dashboard. Each watches one value of its feature (the household card two)
// and shows it in the shared frame; "now" is taken when the card is built.

class DashboardScheduleCard : public DashboardCard {
    Q_OBJECT
public:
    DashboardScheduleCard(ProviderContainer &container, QDateTime now, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
    QDateTime _now;
};

class DashboardTodoCard : public DashboardCard {
    Q_OBJECT
public:
    DashboardTodoCard(ProviderContainer &container, QDateTime now, QWidget *parent = nullptr);

private:
    void render();
    // Being static, the coroutine has no `this` to rely on after a suspension. The id is taken by
    // value and so lives in the coroutine's own frame.
    static QCoro::Task<void> complete(ProviderContainer *container, QString id, bool completed);
    WidgetRef _ref;
    QDateTime _now;
};

class DashboardHouseholdCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardHouseholdCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
};

class DashboardShoppingCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardShoppingCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
};

class DashboardChoreCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardChoreCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
};

class DashboardMoodCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardMoodCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
};

class DashboardNoteCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardNoteCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    WidgetRef _ref;
};

class DashboardAlbumCard : public DashboardCard {
    Q_OBJECT
public:
    explicit DashboardAlbumCard(ProviderContainer &container, QWidget *parent = nullptr);

private:
    void render();
    static QCoro::Task<void> watchSavedGroup(DashboardAlbumCard *self);
    WidgetRef _ref;
    std::optional<QString> _groupId; // the saved household, once read
    // Separates "not read yet" from "read, but nothing saved", since _groupId is empty in both
    // cases.
    bool _groupRead = false;
};

} // namespace kivelo
