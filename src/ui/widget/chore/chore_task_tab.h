#pragma once

#include "model/core/chore/chore.h"
#include "reactive/reactive.h"
#include "widgets/record_revisions.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class CategorySidePanel;
class ChoreCard;
class VirtualList;

// The day's working list: the categories on the left; today's chores (open first, by time) with
// the progress summary, and the collapsed past chores still open, on the right. A card's check
// mark completes (through the completion dialog) or undoes; its menu skips or deletes.
class ChoreTaskTab : public QWidget {
    Q_OBJECT

public:
    explicit ChoreTaskTab(ProviderContainer &container, QWidget *parent = nullptr);
    ~ChoreTaskTab() override;

    // The list, or nullptr while the loading, error or empty view stands in its place.
    VirtualList *choreList() const { return _list; }
    ChoreCard *card(const QString &choreId) const;
    QPushButton *addButton() const { return _add; }
    bool isOverdueOpen() const { return _overdueOpen; }
    void setOverdueOpen(bool open);
    // The summary's two values ("1 / 3", "5 pt").
    QString progressText() const;
    QString pointsText() const;
    // The shown list's row ids in order ("heading", "overdue", or a chore id).
    QStringList rowIds() const;

    // The card actions, also reachable from tests.
    void toggle(const Chore &chore);
    void open(const Chore &chore);
    void skip(const Chore &chore);
    void remove(const Chore &chore);

signals:
    void addRequested();

private:
    QWidget *buildCategoryPanel();
    QWidget *buildHeader();
    QWidget *buildSummary();
    QWidget *emptyView();
    void renderChores();
    // renderChores() once the current turn is over (several changes in one turn render once).
    void renderSoon();
    void showInPlaceOfList(QWidget *view);
    void showList();

    static QCoro::Task<void> undo(ChoreTaskTab *self, Chore chore);
    static QCoro::Task<void> skipChore(ChoreTaskTab *self, QString id);
    static QCoro::Task<void> deleteChore(ChoreTaskTab *self, Chore chore);

    WidgetRef _ref;
    bool _overdueOpen = false;
    bool _renderQueued = false;
    CategorySidePanel *_categories = nullptr;
    QLabel *_date = nullptr;
    QPushButton *_add = nullptr;
    QLabel *_progress = nullptr;
    QLabel *_points = nullptr;
    // The summary card: the list's header while the list is shown, kept aside otherwise.
    QWidget *_summary = nullptr;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_listStandIn = nullptr;
    class Rows;
    std::unique_ptr<Rows> _rows;
    RecordRevisions<Chore> _revisions;
    VirtualList *_list = nullptr;
};

} // namespace kivelo
