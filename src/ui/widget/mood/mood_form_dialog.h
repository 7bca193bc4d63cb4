#pragma once

#include "model/core/media/app_image.h"
#include "model/core/mood/daily_mood.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kivelo {

class MoodEmojiSelector;

// Records a new mood of the current member or edits one: the date (time of day kept), the mood,
// a diary of at most 500 visible characters, pictures and the private flag; an existing mood can
// also be deleted. A save goes through MoodNotifier and reloads every mood view; when it fails the
// form stays open with everything entered and says why.
class MoodFormDialog : public DialogFrame {
    Q_OBJECT

public:
    static constexpr int kDiaryLimit = 500;
    // The earliest and latest day a mood can be dated.
    static QDate firstDay() { return {2020, 1, 1}; }
    static QDate lastDay() { return {2030, 12, 31}; }

    MoodFormDialog(ProviderContainer &container, std::optional<DailyMood> mood, std::optional<QDateTime> initialDate,
                   QWidget *parent);

    bool isEditing() const { return _mood.has_value(); }
    QDateTime recordedAt() const { return _recordedAt; }
    // What the date picker does with a chosen day (also for tests): that day at the time of day
    // shown so far.
    void applyPickedDate(const QDate &date);
    // Appends picked files (also for tests, instead of the file dialog).
    void addPictureFiles(const QStringList &paths);
    // Chooses the picture files for the add-photo button; the file dialog unless a test sets another
    // (an empty one restores it).
    static void setFilePicker(std::function<QStringList(QWidget *)> picker);
    QStringList newPictureFiles() const { return _newFiles; }
    QList<AppImage> removedPictures() const { return _removed; }
    // The stored pictures the form shows (those removed in it included).
    QList<AppImage> existingPictures() const { return _existing; }
    void removeExistingPicture(const QString &imageId);
    bool isSaving() const { return _saving; }
    bool hasTypedInput() const;
    // The diary as it will be sent: cut to the limit, none when empty.
    std::optional<QString> diaryToSend() const;

    void handleSubmit();
    void handleDelete();

private:
    QWidget *buildHeader();
    QWidget *buildBody();
    QWidget *buildActions();
    void renderDate();
    void renderPictures();
    void renderCounter();
    void setSaving(bool saving);
    void pickDate();
    void pickImages();
    void finishWrite(bool ok);
    // The message of a failed save or delete, from the failure's text.
    void keepStoredPictures(const QList<std::pair<QString, AppImage>> &stored);
    static QCoro::Task<void> runSubmit(MoodFormDialog *self);
    static QCoro::Task<void> runDelete(MoodFormDialog *self);
    static QCoro::Task<void> runPickDate(MoodFormDialog *self);

    WidgetRef _ref;
    std::optional<DailyMood> _mood;
    // A new mood's id, made once: a save tried again after a failure part-way changes the mood
    // that attempt stored instead of adding a second one.
    QString _newMoodId;
    QDateTime _recordedAt;
    std::optional<int> _moodType;
    bool _saving = false;
    QStringList _newFiles;
    QList<AppImage> _existing;
    QList<AppImage> _removed;

    QPushButton *_dateBox = nullptr;
    MoodEmojiSelector *_selector = nullptr;
    QPlainTextEdit *_diary = nullptr;
    QLabel *_counter = nullptr;
    QWidget *_strip = nullptr;
    QHBoxLayout *_stripLayout = nullptr;
    QCheckBox *_private = nullptr;
    QPushButton *_delete = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_submit = nullptr;
};

// Opens the form over the window of `parent`; it deletes itself once closed.
MoodFormDialog *showMoodFormDialog(ProviderContainer &container, QWidget *parent,
                                   std::optional<DailyMood> mood = std::nullopt,
                                   std::optional<QDateTime> initialDate = std::nullopt);

} // namespace kivelo
