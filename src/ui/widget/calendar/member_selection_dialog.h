#pragma once

#include "model/core/account/user.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace kivelo {

// The event form's choice of members: the household's members with a tick box each (or a loading
// indicator, the load failure or the no-members text). Every change reports the whole selection in
// the order chosen; Done and the close button only close. Ids chosen elsewhere that name nobody
// listed stay chosen.
class MemberSelectionDialog : public DialogFrame {
    Q_OBJECT

public:
    MemberSelectionDialog(ProviderContainer &container, QStringList selectedUserIds,
                          std::function<void(const QStringList &)> onChanged, QWidget *parent);

    const QStringList &selectedIds() const { return _selectedIds; }
    void toggleMember(const QString &id);

private:
    void render();
    void renderTicks();

    WidgetRef _ref;
    QStringList _selectedIds;
    std::function<void(const QStringList &)> _onChanged;
    QWidget *_content = nullptr;
    QVBoxLayout *_body = nullptr;
};

QCoro::Task<void> showMemberSelectionDialog(QWidget *parent, ProviderContainer &container,
                                            std::function<void(const QStringList &)> onChanged,
                                            QStringList selectedUserIds);

} // namespace kivelo
