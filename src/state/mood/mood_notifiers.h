#pragma once

#include "model/core/media/app_image.h"
#include "reactive/reactive.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// Every write of the mood journal sets loading, then done or the error, and answers whether it
// went through, so a dialog keeps its input and says so when it did not. Nothing is invalidated
// here: the caller reloads what the write affects.
class MoodNotifier : public Notifier<AsyncStatus> {
public:
    // Uploads the pictures one after another, then stores the mood of the current member with
    // their links in one transaction. When any step fails the uploaded pictures are removed again,
    // so neither a mood without its pictures nor a picture without its mood is left behind.
    QCoro::Task<bool> createMood(std::optional<QString> diaryText, bool isPrivate, int moodType,
                                 QStringList newImageFiles, QDateTime recordedAt);
    // The same for an existing mood: new pictures are uploaded and linked, removed ones unlinked
    // in the same transaction, and their stored files removed once it went through.
    QCoro::Task<bool> updateMood(QList<AppImage> deletedImages, std::optional<QString> diaryText, QString id,
                                 bool isPrivate, int moodType, QStringList newImageFiles, QDateTime recordedAt);
    // Deletes the mood (links, comments and bookmarks go with it) and then its stored pictures.
    QCoro::Task<bool> deleteMood(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> runSave(MoodNotifier *self, std::optional<QString> moodId, QList<AppImage> deletedImages,
                                     std::optional<QString> diaryText, bool isPrivate, int moodType,
                                     QStringList newImageFiles, QDateTime recordedAt);
    static QCoro::Task<bool> runDelete(MoodNotifier *self, QString id);
};

class MoodCommentNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> createComment(QString content, QString dailyMoodId);
    QCoro::Task<bool> deleteComment(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    static QCoro::Task<bool> runCreate(MoodCommentNotifier *self, QString content, QString dailyMoodId);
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
