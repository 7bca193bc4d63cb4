#pragma once

#include "data/group_data_source.h"
#include "data/preferences_service.h"
#include "model/core/account/group.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace kivelo {

// Choosing a household: the signed-in account works in it as its own member row, and the group id
// and that member id are saved as one pair. Shared by the group list page and the group switcher.
class GroupSelection {
public:
    // The member id of the signed-in account in `group`, saved together with the group id.
    // Fails with "No members found in group" when the group has no account-holding member row of
    // this account (another person's row is never taken), and then saves nothing. When a save
    // fails half-way the previous pair is put back (or both ids removed), so the store never
    // holds one group's id with another group's member id.
    static QCoro::Task<QString> choose(GroupDataSource dataSource, PreferencesService preferences, Group group);

    // What a load or a choice gave: its value, or the text of the exception that stopped it.
    template <typename T>
    struct Outcome {
        std::optional<T> value;
        std::optional<QString> failure;
    };

    // The signed-in account's groups, with a failure given back as its text instead of thrown.
    static QCoro::Task<Outcome<QList<Group>>> loadGroups(GroupDataSource dataSource);

    // `choose`, with a failure given back as its text instead of thrown.
    static QCoro::Task<Outcome<QString>> tryChoose(GroupDataSource dataSource, PreferencesService preferences,
                                                   Group group);
};

}  // namespace kivelo
