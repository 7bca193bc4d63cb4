#pragma once

#include "model/core/media/app_image.h"
#include "reactive/reactive.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace kivelo {

// How a save of a mood went. A failed save may still have stored some of the new pictures with
// the mood (its last step failed after they were linked): those are named here with the picture
// file each came from, so a second attempt shows them as stored and does not upload them again.
struct MoodSaveResult {
    bool ok = false;
    QList<std::pair<QString, AppImage>> storedPictures;

    explicit operator bool() const { return ok; }
};

// Every write of the mood journal sets loading, then done or the error, and answers whether it
// went through, so a dialog keeps its input and says so when it did not. Nothing is invalidated
// here: the caller reloads what the write affects.
class MoodNotifier : public Notifier<AsyncStatus> {
public:
    // Uploads the pictures one after another, then stores the mood of the current member with
    // their links in one transaction. When any step fails the uploaded pictures are removed again,
    // so neither a mood without its pictures nor a picture without its mood is left behind.
    // `id` is the new mood's id, made once by the caller when it may try again: a second attempt
    // with the same id changes what the first one stored instead of adding another mood.
    QCoro::Task<MoodSaveResult> createMood(std::optional<QString> diaryText, bool isPrivate, int moodType,
                                           QStringList newImageFiles, QDateTime recordedAt,
                                           std::optional<QString> id = std::nullopt);
    // The same for an existing mood: new pictures are uploaded and linked, removed ones unlinked
    // in the same transaction, and their stored files removed once it went through.
    QCoro::Task<MoodSaveResult> updateMood(QList<AppImage> deletedImages, std::optional<QString> diaryText,
                                           QString id, bool isPrivate, int moodType, QStringList newImageFiles,
                                           QDateTime recordedAt);
    // Deletes the mood (links, comments and bookmarks go with it). Its stored pictures stay.
    QCoro::Task<bool> deleteMood(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    bool finish(std::exception_ptr failure);
    static QCoro::Task<MoodSaveResult> runSave(MoodNotifier *self, QString moodId, bool isNew,
                                               QList<AppImage> deletedImages, std::optional<QString> diaryText,
                                               bool isPrivate, int moodType, QStringList newImageFiles,
                                               QDateTime recordedAt);
    static QCoro::Task<bool> runDelete(MoodNotifier *self, QString id);
};

class MoodCommentNotifier : public Notifier<AsyncStatus> {
public:
    // `commentId`: the id the comment keeps when it is sent again after a failure.
    QCoro::Task<bool> createComment(QString content, QString dailyMoodId, QString commentId = {});
    QCoro::Task<bool> deleteComment(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<bool> runCreate(MoodCommentNotifier *self, QString content, QString dailyMoodId,
                                       QString commentId);
    static QCoro::Task<bool> runDelete(MoodCommentNotifier *self, QString id);
};

class MoodBookmarkNotifier : public Notifier<AsyncStatus> {
public:
    // Removes the current member's bookmark when there is one, else adds it.
    QCoro::Task<bool> toggleBookmark(QString dailyMoodId, bool isBookmarked);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<bool> runToggle(MoodBookmarkNotifier *self, QString dailyMoodId, bool isBookmarked);
};

inline const NotifierProvider<MoodNotifier> moodNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("moodNotifierProvider")}};
inline const NotifierProvider<MoodCommentNotifier> moodCommentNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("moodCommentNotifierProvider")}};
inline const NotifierProvider<MoodBookmarkNotifier> moodBookmarkNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("moodBookmarkNotifierProvider")}};

} // namespace kivelo
