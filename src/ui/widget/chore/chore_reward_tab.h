#pragma once

#include "design_system/app_colors.h"
#include "model/common/point_card_color.h"
#include "model/core/chore/chore_reward.h"
#include "model/core/chore/chore_reward_redemption.h"
#include "model/core/chore/user_point_balance.h"
#include "reactive/reactive.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace kivelo {

// The chore page's reward tab: one point card per member shown in chores, the exchanged rewards
// that wait to be handed over (complete or cancel), and the grid of rewards (exchange, edit,
// delete). Every write is confirmed first and reported afterwards, a failure as a failure; the
// backend checks an exchange against the member's points again.
class ChoreRewardTab : public QWidget {
    Q_OBJECT

public:
    explicit ChoreRewardTab(ProviderContainer &container, QWidget *parent = nullptr);

    // Earned minus reserved minus used; 0 without a balance.
    static qint64 availablePoints(const std::optional<UserPointBalance> &balance);
    // Whether the balance covers the points (equality does).
    static bool canExchange(const std::optional<UserPointBalance> &balance, int points);
    // The start and end of a point card's gradient.
    static QPair<QColor, QColor> cardGradient(PointCardColor color, const AppColors &colors);

    // The point cards in order ("chorePointCard_<member id>").
    QList<QWidget *> pointCards() const;
    QWidget *reservedSection() const { return _reservedArea; }
    QPushButton *addButton() const { return _add; }
    QWidget *rewardCard(const QString &rewardId) const;
    QPushButton *exchangeButton(const QString &rewardId) const;
    QPushButton *completeButton(const QString &redemptionId) const;
    QPushButton *cancelButton(const QString &redemptionId) const;

    // What the buttons and the card menu do.
    void exchange(const ChoreReward &reward);
    void complete(const ChoreRewardRedemption &redemption);
    void cancel(const ChoreRewardRedemption &redemption);
    void deleteReward(const ChoreReward &reward);
    void editReward(const ChoreReward &reward);

private:
    enum class Area { cards, reserved, rewards };
    void schedule(Area area);
    void renderCards();
    void renderReserved();
    void renderRewards();
    QWidget *rewardCardFor(const ChoreReward &reward, bool exchangeable, QWidget *parent);

    static QCoro::Task<void> confirmRedeem(ChoreRewardTab *self, ChoreReward reward);
    static QCoro::Task<void> confirmDeleteReward(ChoreRewardTab *self, ChoreReward reward);
    static QCoro::Task<void> confirmRedemption(ChoreRewardTab *self, ChoreRewardRedemption redemption, bool complete);

    WidgetRef _ref;
    QVBoxLayout *_cardsLayout;
    QWidget *_cardsArea;
    QWidget *_cardsContent = nullptr;
    QWidget *_reservedArea;
    QVBoxLayout *_reservedLayout;
    QWidget *_reservedContent = nullptr;
    QVBoxLayout *_rewardsLayout;
    QWidget *_rewardsContent = nullptr;
    // The rewards the grid shows, while it shows them.
    std::optional<QList<ChoreReward>> _shownRewards;
    QPushButton *_add;
    QSet<int> _pending;
    // Each reward's exchange until it is answered as stored, by reward and member: the Exchange
    // the failure message invites sends the same redemption id and finds the first one done (the
    // reserved list may already show it), rather than buying it twice.
    QHash<QString, QString> _exchanges;
};

} // namespace kivelo
