#pragma once

#include "model/core/account/user.h"

#include "widgets/dialog_frame.h"
#include <QHash>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace kivelo {

// The read-only list of the current household's members, in three sections: members who use the
// client, album-only members and virtual members (profiles without an account), followed by a
// note on what virtual members are. Loads once when it opens and again on retry.
class MemberListDialog : public DialogFrame {
    Q_OBJECT

public:
    explicit MemberListDialog(QWidget* parent = nullptr);

    bool isLoading() const { return _isLoading; }
    std::optional<QString> errorText() const { return _errorText; }

private:
    QCoro::Task<> loadMembers();
    void rebuild();
    QWidget* buildList();

    std::optional<QList<User>> _members;
    QHash<QString, QString> _customAvatarUrls;
    bool _isLoading = true;
    std::optional<QString> _errorText;

    QStackedLayout* _stack;
    QWidget* _spinner;
    QWidget* _errorView;
    QWidget* _emptyView;
    QWidget* _list = nullptr;
};

}  // namespace kivelo
