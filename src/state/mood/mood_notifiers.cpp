/*
 * Carries out the mood journal's writes: saving and deleting a mood, adding and removing a
 * comment, switching a bookmark. The public methods only pass `this` and their arguments to a
 * static coroutine, which takes the arguments by value so that they outlive the caller. Each of
 * these coroutines sets loading, fetches its sources through ref() before the first wait, awaits
 * the write and turns an exception into the error state. After a wait, `self` is touched only when
 * the ObjectGuard still holds. Saving is the longest path: check the files, upload them, store the
 * mood, then remove the pictures that nothing shows.
 */
#include "state/mood/mood_notifiers.h"

#include "data/image_data_source.h"
#include "data/mood_data_source.h"
#include "data/service/media_file_check.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"

#include <QLoggingCategory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcMood, "kivelo.state.mood")

// Removes pictures that no mood will show; a failure here leaves the mood as saved, so it is only
// logged.
QCoro::Task<void> removeQuietly(std::shared_ptr<ImageDataSource> images, QList<AppImage> pictures) {
    // With nothing to remove, no request is sent; a save that fails in the file check ends up here
    // with an empty list.
    if (pictures.isEmpty()) {
        co_return;
    }
    try {
        co_await images->deleteImages(pictures);
    } catch (const std::exception &e) {
        qCWarning(lcMood) << "removing" << pictures.size() << "unused mood pictures failed:" << e.what();
    }
}

} // namespace

// Derives state and answer from the one pointer so that they cannot disagree: null gives done and
// true, a held exception gives error and false. It writes to the notifier, so callers test their
// guard first.
bool MoodNotifier::finish(std::exception_ptr failure) {
    setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    return !failure;
}

QCoro::Task<MoodSaveResult> MoodNotifier::createMood(std::optional<QString> diaryText, bool isPrivate, int moodType,
                                                     QStringList newImageFiles, QDateTime recordedAt,
                                                     std::optional<QString> id) {
    // Without an id a new one is made per call, so a repeated call without one is a different
    // mood. The empty list means that a create unlinks no pictures.
    return runSave(this, id.value_or(Uuid::v4()), true, {}, std::move(diaryText), isPrivate, moodType,
                   std::move(newImageFiles), std::move(recordedAt));
}

QCoro::Task<MoodSaveResult> MoodNotifier::updateMood(QList<AppImage> deletedImages, std::optional<QString> diaryText,
                                                     QString id, bool isPrivate, int moodType,
                                                     QStringList newImageFiles, QDateTime recordedAt) {
    return runSave(this, std::move(id), false, std::move(deletedImages), std::move(diaryText), isPrivate, moodType,
                   std::move(newImageFiles), std::move(recordedAt));
}

QCoro::Task<MoodSaveResult> MoodNotifier::runSave(MoodNotifier *self, QString moodId, bool isNew,
                                                  QList<AppImage> deletedImages, std::optional<QString> diaryText,
                                                  bool isPrivate, int moodType, QStringList newImageFiles,
                                                  QDateTime recordedAt) {
    // Made before the first co_await, while `self` is sure to exist.
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const auto source = self->ref().read(moodDataSourceProvider);
    const auto images = self->ref().read(imageDataSourceProvider);
    MoodWrite write;
    write.id = moodId;
    write.moodType = moodType;
    write.diaryText = diaryText;
    write.isPrivate = isPrivate;
    write.recordedAt = recordedAt;
    // The write needs only the ids; the whole images are still needed further down to delete their
    // files.
    for (const AppImage &image : deletedImages) {
        write.removedImageIds.append(image.id());
    }
    // Declared outside the try so that the cleanup sees how far the uploads came: when the third
    // of three files fails, the first two are listed here and are removed.
    QList<AppImage> uploaded;
    std::exception_ptr failure;
    QStringList released;
    MoodSaveResult result;
    try {
        // Every picture is checked before the first is sent: one that is no picture fails the
        // save with nothing stored.
        for (const QString &file : newImageFiles) {
            if (const auto problem = MediaFileCheck::problem(file, MediaFileCheck::Accept::pictures)) {
                throw Exception(*problem);
            }
        }
        // One upload at a time keeps `uploaded` in the order of `newImageFiles`; the pairing by
        // index in the handler below relies on that.
        for (const QString &file : newImageFiles) {
            const AppImage image = co_await images->uploadImage(file);
            uploaded.append(image);
            write.addedImageIds.append(image.id());
        }
        released = co_await source->saveDailyMood(write, isNew);
    } catch (const MoodPicturesKeptError &) {
        // The mood shows the new pictures already: they stay although the save is reported failed.
        failure = std::current_exception();
        // With files a and b uploaded as pictures 1 and 2, this gives (a, 1) and (b, 2).
        for (qsizetype i = 0; i < uploaded.size(); ++i) {
            result.storedPictures.append({newImageFiles.at(i), uploaded.at(i)});
        }
        // The failure branch below deletes whatever is still in `uploaded`, so the list is emptied
        // to keep the linked pictures out of it.
        uploaded.clear();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The cleanup runs here and not in the handlers because C++ does not allow co_await inside a
    // catch block; hence the stored exception.
    if (failure) {
        co_await removeQuietly(images, uploaded);
    } else {
        // A file goes only when the caller dropped the picture and the data source also returned
        // its id. With pictures 1 and 2 dropped and only 2 in `released`, picture 1 keeps its
        // file.
        QList<AppImage> unused;
        for (const AppImage &image : deletedImages) {
            if (released.contains(image.id())) {
                unused.append(image);
            }
        }
        co_await removeQuietly(images, unused);
    }
    // When the notifier is gone no state is set, yet the caller still learns how the save went.
    result.ok = guard ? self->finish(failure) : !failure;
    co_return result;
}

QCoro::Task<bool> MoodNotifier::deleteMood(QString id) { return runDelete(this, std::move(id)); }

// Same frame as a save, without any cleanup: the exception is kept, and the outcome is reported
// through finish() if the guard holds.
QCoro::Task<bool> MoodNotifier::runDelete(MoodNotifier *self, QString id) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const auto source = self->ref().read(moodDataSourceProvider);
    std::exception_ptr failure;
    try {
        co_await source->deleteDailyMood(id);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    co_return guard ? self->finish(failure) : !failure;
}

QCoro::Task<bool> MoodCommentNotifier::createComment(QString content, QString dailyMoodId, QString commentId) {
    return runCreate(this, std::move(content), std::move(dailyMoodId), std::move(commentId));
}

QCoro::Task<bool> MoodCommentNotifier::runCreate(MoodCommentNotifier *self, QString content, QString dailyMoodId,
                                                 QString commentId) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const auto source = self->ref().read(moodDataSourceProvider);
    const auto preferences = self->ref().read(preferencesServiceProvider);
    std::exception_ptr failure;
    try {
        // Both ids are read inside the try, so a failure to read them is reported like a failed
        // write.
        const auto memberId = co_await preferences.loadUserId();
        const auto groupId = co_await preferences.loadGroupId();
        if (memberId && groupId) {
            // The id the dialog keeps for a comment sent again, else a new one.
            const QString id = commentId.isEmpty() ? Uuid::v4() : commentId;
            co_await source->createMoodComment(id, dailyMoodId, *groupId, *memberId, content);
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    // The answer below does not depend on the guard; only the state change does.
    if (guard) {
        self->setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return !failure;
}

QCoro::Task<bool> MoodCommentNotifier::deleteComment(QString id) { return runDelete(this, std::move(id)); }

QCoro::Task<bool> MoodCommentNotifier::runDelete(MoodCommentNotifier *self, QString id) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const auto source = self->ref().read(moodDataSourceProvider);
    std::exception_ptr failure;
    try {
        co_await source->deleteComment(id);
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (guard) {
        self->setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return !failure;
}

QCoro::Task<bool> MoodBookmarkNotifier::toggleBookmark(QString dailyMoodId, bool isBookmarked) {
    return runToggle(this, std::move(dailyMoodId), isBookmarked);
}

QCoro::Task<bool> MoodBookmarkNotifier::runToggle(MoodBookmarkNotifier *self, QString dailyMoodId,
                                                  bool isBookmarked) {
    ObjectGuard guard(self);
    self->setState(AsyncStatus::loading());
    const auto source = self->ref().read(moodDataSourceProvider);
    std::exception_ptr failure;
    try {
        // `isBookmarked` is the state before the switch, as the caller knows it: true deletes the
        // bookmark, false creates one. It is not checked against the stored bookmarks here.
        if (isBookmarked) {
            co_await source->deleteMoodBookmark(dailyMoodId);
        } else {
            co_await source->createMoodBookmark(dailyMoodId);
        }
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (guard) {
        self->setState(failure ? AsyncStatus::error(failure) : AsyncStatus::done());
    }
    co_return !failure;
}

} // namespace kivelo
