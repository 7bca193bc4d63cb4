#pragma once

#include "model/core/chore/chore_schedule.h"
#include "ui/widget/chore/chore_template_manager.h"

namespace kivelo {

// Every schedule of the group, active or not, grouped by category, with edit and delete; a
// create button at the bottom. The forms open over the list, which reloads after their saves.
class ChoreScheduleListDialog : public ChoreGroupedListDialog {
    Q_OBJECT

public:
    ChoreScheduleListDialog(ProviderContainer &container, QWidget *parent);

    static ChoreScheduleListDialog *open(QWidget *window, ProviderContainer &container);

    // "Daily"; "Weekly" or "Weekly Mon, Wed" with the days as stored; "Monthly" or "Monthly on
    // 15, 1". The interval is not shown.
    static QString recurrenceLabel(const ChoreSchedule &schedule);

    QPushButton *createButton() const { return _create; }
    QPushButton *editButton(const QString &id) const;
    QPushButton *deleteButton(const QString &id) const;

protected:
    State state() const override;
    void fillGroups(QVBoxLayout *layout, QWidget *host) override;

private:
    static QCoro::Task<void> confirmDelete(ChoreScheduleListDialog *self, ChoreSchedule schedule);

    QPushButton *_create;
};

} // namespace kivelo
