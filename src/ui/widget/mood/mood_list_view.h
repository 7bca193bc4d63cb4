#pragma once

#include "model/core/mood/daily_mood.h"
#include "reactive/reactive.h"
#include "widgets/record_revisions.h"
#include "widgets/virtual_list.h"

#include <QWidget>

class QLabel;
class QStackedLayout;

namespace kivelo {

class TransitionSet;

// One card of the list: the mood's picture, its local date and time, up to three lines of the
// diary and the private mark; the newest card is framed in the primary action colour.
class MoodListCard : public QWidget {
    Q_OBJECT

public:
    explicit MoodListCard(QWidget *parent = nullptr);
    void setMood(const DailyMood &mood, bool isFirst);
    const std::optional<DailyMood> &mood() const { return _mood; }
    // The fill's change under the pointer.
    const TransitionSet *hoverTransition() const { return _hover; }
    static int heightFor(const DailyMood &mood, int width, const QFont &font);

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    std::optional<DailyMood> _mood;
    bool _first = false;
    TransitionSet *_hover;
};

// The selected member's moods of the shown month, newest first, as cards in the shared list; an
// empty month names the member.
class MoodListView : public QWidget, private VirtualList::Delegate {
    Q_OBJECT

public:
    explicit MoodListView(ProviderContainer &container, QWidget *parent = nullptr);

    VirtualList *list() const { return _list; }
    const QList<DailyMood> &shownMoods() const { return _moods; }
    QString emptyText() const;

private:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int index) override;
    int rowHeight(int index, int width) override;
    void render();

    WidgetRef _ref;
    VirtualList *_list;
    QWidget *_empty;
    QLabel *_emptyText;
    QWidget *_loading;
    QLabel *_error;
    QStackedLayout *_stack;
    QList<DailyMood> _moods;
    RecordRevisions<DailyMood> _revisions;
};

} // namespace kivelo
