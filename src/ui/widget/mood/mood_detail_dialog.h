#pragma once

#include "model/core/mood/daily_mood.h"
#include "model/core/mood/mood_comment.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

// One mood with everything attached: author and time, the mood, the private mark, the diary, the
// pictures (opened full size on a click) and the members' comments with an input to add one. The
// current member bookmarks it here, edits it when it is their own, and deletes their own comments.
class MoodDetailDialog : public DialogFrame {
    Q_OBJECT

public:
    MoodDetailDialog(ProviderContainer &container, DailyMood mood, QWidget *parent);

    const DailyMood &mood() const { return _mood; }
    bool isSending() const { return _sending; }
    QLineEdit *commentInput() const { return _input; }
    void submitComment();
    void deleteComment(const QString &commentId);
    void toggleBookmark();

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildInput();
    void renderHeaderButtons();
    void renderComments();
    void setSending(bool sending);
    static QCoro::Task<void> runSubmit(MoodDetailDialog *self, QString content, QString commentId);
    static QCoro::Task<void> runDeleteComment(MoodDetailDialog *self, QString commentId);
    static QCoro::Task<void> runToggleBookmark(MoodDetailDialog *self, bool isBookmarked);

    WidgetRef _ref;
    DailyMood _mood;
    std::optional<QString> _myMemberId;
    bool _sending = false;
    // The comment last sent and not known to be stored: sent again unchanged, it keeps its id.
    QString _unsentText;
    QString _unsentId;
    bool _toggling = false;

    QPushButton *_bookmark = nullptr;
    QPushButton *_edit = nullptr;
    QVBoxLayout *_comments = nullptr;
    QLineEdit *_input = nullptr;
    QPushButton *_send = nullptr;
};

MoodDetailDialog *showMoodDetailDialog(ProviderContainer &container, QWidget *parent, const DailyMood &mood);

} // namespace kivelo
