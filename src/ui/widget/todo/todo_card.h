#pragma once

#include "model/core/todo/todo.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace kivelo {

class AvatarImage;
class CheckCircleButton;
class PersonMark;

// One todo of the page's list: a card with the completion circle, the title (two lines at most),
// the facts (category, due date, sub-task count), the sub-tasks with their circles and the
// assignee. Text is painted, bounded and elided, so a huge title costs no more than a short one;
// colours and texts are read when painting and laying out, and everything is mirrored right to
// left. A card can be given another todo at any time (the list reuses cards).
class TodoCard : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const Todo &)> open;
        // The id and the new value (the negation of what the card shows).
        std::function<void(const QString &, bool)> toggleTodo;
        std::function<void(const QString &, bool)> toggleSubTask;
    };

    enum class FactKind { category, dueDate, subTasks };
    struct Fact {
        FactKind kind;
        QString text;
    };

    explicit TodoCard(Actions actions, QWidget *parent = nullptr);

    void setTodo(const Todo &todo);
    const std::optional<Todo> &todo() const { return _todo; }

    // The card's height for the todo at the width: what setTodo() and a resize to that width lay out.
    static int heightFor(const Todo &todo, int width);
    // The due date's colour: tertiary text when done, the error colour before today, orange
    // today, secondary text later. `today` is the local date.
    static QColor dueDateColor(const Timestamp &dueDate, bool completed, const QDate &today);

    // What the card shows now.
    QStringList titleLines() const { return _layout.titleLines; }
    QList<Fact> facts() const;
    QColor factColor(FactKind kind) const;
    QStringList subTaskTitles() const { return _layout.subTaskTitles; }
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct PlacedFact {
        FactKind kind;
        QString icon;
        QString text;
        QRect iconRect;
        QRect textRect;
    };
    // Everything in left-to-right coordinates; painting and placing mirror it.
    struct Layout {
        int height = 0;
        QRect check;
        QStringList titleLines;
        QRect title;
        QList<PlacedFact> facts;
        QRect subTaskBox;
        QList<QRect> subTaskChecks;
        QStringList subTaskTitles;
        QList<QRect> subTaskTitleRects;
        QRect assignee;
        QString caption;
        QRect captionRect;
    };
    enum class Assignee { none, everyone, member, unknown };

    static Layout layoutFor(const Todo &todo, int width);
    static Assignee assigneeOf(const Todo &todo, std::optional<User> *member);
    void relayout();
    QRect mirrored(const QRect &rect) const;

    Actions _actions;
    std::optional<Todo> _todo;
    Layout _layout;
    CheckCircleButton *_check;
    QList<CheckCircleButton *> _subChecks;
    AvatarImage *_avatar = nullptr;
    PersonMark *_everyone = nullptr;
    PersonMark *_unknown = nullptr;
};

} // namespace kivelo
