#pragma once

#include "data/calendar_data_source.h"
#include "model/core/calendar/event_color.h"
#include "reactive/reactive.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

struct ManageLabelsState {
    QList<EventColor> labels = {};
    bool isLoading = false;
    std::optional<QString> error = {}; // the last failed fetch
    std::optional<EventColor> editingLabel = {};

    bool operator==(const ManageLabelsState &) const = default;
};

// The household's colour labels for the label manager, and its four writes. Each write answers
// whether it was saved; the list follows what was saved. A reorder is shown at once; when it could
// not be saved completely the list is read again, so what is shown is what is stored.
class ManageLabelsNotifier : public Notifier<ManageLabelsState> {
public:
    QCoro::Task<void> fetchLabels();
    QCoro::Task<bool> addLabel(QString color, QString label);
    QCoro::Task<bool> updateLabel(EventColor label);
    QCoro::Task<bool> deleteLabel(QString id);
    // `newIndex` counts in the list before the label is taken out (a drop below the last of three
    // labels is 3).
    QCoro::Task<bool> reorderLabels(int oldIndex, int newIndex);

    static QList<EventColor> reordered(QList<EventColor> labels, int oldIndex, int newIndex);
    // The number of labels: a new label goes at the end (after a deletion it shares its position
    // with the last label until the next reorder).
    static int nextSortOrder(const QList<EventColor> &labels);

protected:
    ManageLabelsState build() override;

private:
    static QCoro::Task<void> runFetch(ManageLabelsNotifier *self);
    static QCoro::Task<bool> runAdd(ManageLabelsNotifier *self, QString color, QString label);
    static QCoro::Task<bool> runUpdate(ManageLabelsNotifier *self, EventColor label);
    static QCoro::Task<bool> runDelete(ManageLabelsNotifier *self, QString id);
    static QCoro::Task<bool> runReorder(ManageLabelsNotifier *self, int oldIndex, int newIndex);
    void setLabels(QList<EventColor> labels);
};

inline const NotifierProvider<ManageLabelsNotifier> manageLabelsProvider{
    {.name = QStringLiteral("manageLabelsProvider")}};

} // namespace kivelo
