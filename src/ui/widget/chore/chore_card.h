#pragma once

#include "model/core/chore/chore.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kivelo {

class AvatarImage;

// The round check mark of a chore: an empty ring while open; filled with the accent colour and a
// white check once done. Colours are read when painting.
class ChoreCheckMark : public QAbstractButton {
    Q_OBJECT

public:
    ChoreCheckMark(int diameter, QWidget *parent = nullptr);
    void setDone(bool done);
    bool isDone() const { return _done; }
    QSize sizeHint() const override { return QSize(_diameter, _diameter); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _diameter;
    bool _done = false;
};

// One chore of the task tab: the check mark, the category stripe, the time and title with the
// category under it, up to three assignee avatars (and "+n" for more), the points badge and a menu
// (skip while open, delete always). A tap on the card opens the completion unless the chore is
// done. The list reuses cards: setChore() shows another chore completely.
class ChoreCard : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 68;

    struct Actions {
        std::function<void(const Chore &)> toggle; // the check mark, whatever the status
        std::function<void(const Chore &)> open;   // the card of a chore that is not done
        std::function<void(const Chore &)> skip;
        std::function<void(const Chore &)> remove;
    };

    ChoreCard(Actions actions, QWidget *parent = nullptr);

    void setChore(const Chore &chore);
    const std::optional<Chore> &chore() const { return _chore; }

    ChoreCheckMark *checkMark() const { return _check; }
    QPushButton *menuButton() const { return _menu; }
    // The menu's entries for the shown chore, in order: "skip" (only while open) and "delete".
    QStringList menuEntries() const;
    QString titleText() const;
    QString pointsText() const;
    // How many avatars and the "+n" counter ("" without one).
    int avatarCount() const;
    QString moreAssigneesText() const;
    bool hasStripe() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showMenu();

    Actions _actions;
    std::optional<Chore> _chore;
    ChoreCheckMark *_check;
    QWidget *_stripe;
    QLabel *_time;
    QLabel *_title;
    QLabel *_category;
    QList<AvatarImage *> _avatars;
    QLabel *_more;
    QLabel *_points;
    QPushButton *_menu;
};

} // namespace kivelo
