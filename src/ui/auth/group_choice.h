#pragma once

#include "data/group_data_source.h"
#include "data/preferences_service.h"
#include "model/core/account/group.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kivelo {

// What the group list page and the group switcher hold while an account picks its household: the
// groups as last loaded, whether a load or a choice runs, and the text of the last failure. The
// screens only render it (on `changed` and `groupsChanged`); the coroutines live here, and they
// stop quietly when this object (a child of the screen) goes away.
class GroupChoice : public QObject {
    Q_OBJECT

public:
    using Chosen = std::function<void(const Group& group, const QString& memberId)>;

    // `owner` names the screen in the log line of a failure that escapes.
    GroupChoice(QString owner, QObject* parent);

    const std::optional<QList<Group>>& groups() const { return _groups; }
    // A load or a choice runs (true from the start: the screens load at once).
    bool isBusy() const { return _busy; }
    // A choice is being saved.
    bool isChoosing() const { return _choosing; }
    const std::optional<QString>& failure() const { return _failure; }

    // Loads the account's groups again; a failure keeps the groups shown before.
    void load();
    // Saves `group` with the account's member row in it and hands both to `chosen`; the state stays
    // busy after that, as the screen is replaced or closed. A failure is kept as text and ends the
    // busy state. Does nothing while busy.
    void choose(const Group& group, Chosen chosen);

signals:
    // Busy, choosing or failure changed.
    void changed();
    // A new list of groups was loaded.
    void groupsChanged();

private:
    static QCoro::Task<> runLoad(GroupChoice* self);
    static QCoro::Task<> runChoose(GroupChoice* self, Group group, Chosen chosen);

    QString _owner;
    PreferencesService _preferences;
    GroupDataSource _dataSource;
    std::optional<QList<Group>> _groups;
    bool _busy = true;
    bool _choosing = false;
    std::optional<QString> _failure;
};

}  // namespace kivelo
