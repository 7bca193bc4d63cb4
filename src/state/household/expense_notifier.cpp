/*
 * Saves, changes and deletes expenses together with their receipt pictures, using one source for
 * the expense rows and picture links and another for the pictures themselves. Each public method
 * passes a copy of the notifier and its arguments by value to a coroutine, so the sources stay
 * alive until the task ends, even if the notifier is gone by then. A create stores the row,
 * uploads the pictures and then links them, noting its progress in the NewExpenseAttempts the
 * caller holds. A retry has to pass that same object to continue where the last attempt stopped.
 * Failures are thrown to the caller.
 */
#include "state/household/expense_notifier.h"

#include "foundation/core/exception.h"

#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Counts and ids only: names, amounts, dates and file paths of a household's spending stay out of
// the log.
Q_LOGGING_CATEGORY(lcExpenses, "kivelo.state.ExpenseNotifier")

QStringList idsOf(const QList<AppImage> &images) {
    QStringList ids;
    for (const AppImage &image : images) ids.append(image.id());
    return ids;
}

} // namespace

ExpenseNotifier::ExpenseNotifier(std::shared_ptr<HouseholdDataSource> household,
                                 std::shared_ptr<ImageDataSource> images)
    : _household(std::move(household)), _images(std::move(images)) {
    // Copied from the member because `images` has already been moved from. The lambda captures
    // this pointer and not `this`: the notifier is copied into every coroutine, and a captured
    // `this` could outlive the object it points to.
    std::shared_ptr<ImageDataSource> source = _images;
    _upload = [source](QString path) { return source->uploadImage(std::move(path)); };
}

// `attempts` must not be null, as runCreate() reads the expense id from it.
QCoro::Task<std::optional<QString>> ExpenseNotifier::createExpense(std::shared_ptr<NewExpenseAttempts> attempts,
                                                                   QString name, double amount, Timestamp date,
                                                                   QString categoryId, std::optional<QString> note,
                                                                   std::optional<QString> payerId, QStringList images) {
    return runCreate(*this, std::move(attempts), std::move(name), amount, date, std::move(categoryId),
                     std::move(note), std::move(payerId), std::move(images));
}

QCoro::Task<void> ExpenseNotifier::updateExpense(QString expenseId, QString name, double amount, Timestamp date,
                                                 QString categoryId, std::optional<QString> note,
                                                 std::shared_ptr<ExpenseReceiptChanges> receipts) {
    return runUpdate(*this, std::move(expenseId), std::move(name), amount, date, std::move(categoryId),
                     std::move(note), std::move(receipts));
}

QCoro::Task<void> ExpenseNotifier::deleteExpense(QString expenseId) { return runDelete(*this, std::move(expenseId)); }

// Uploads one file after the other and returns the ids in the order of `files`. The first failure
// ends the loop, but what was uploaded before it stays in `attempts`: if the second of three files
// fails, the next attempt skips the first and starts at the second. Without `attempts` nothing is
// remembered and every file is uploaded.
QCoro::Task<QStringList> ExpenseNotifier::uploadAll(ExpenseNotifier self, QStringList files, bool traced,
                                                   std::shared_ptr<NewExpenseAttempts> attempts) {
    QStringList ids;
    for (int i = 0; i < files.size(); ++i) {
        // The path is the key, so with `attempts` a path listed twice is uploaded once and its id
        // is returned twice.
        if (attempts && attempts->uploaded.contains(files.at(i))) {
            ids.append(attempts->uploaded.value(files.at(i)));
            continue;
        }
        if (traced) qCDebug(lcExpenses).noquote() << u"createExpense: uploading image %1/%2"_s.arg(i + 1).arg(files.size());
        std::exception_ptr failure;
        try {
            const AppImage image = co_await self._upload(files.at(i));
            ids.append(image.id());
            // Noted straight after each upload rather than at the end, so that a later failure
            // does not lose it.
            if (attempts) attempts->uploaded.insert(files.at(i), image.id());
            if (traced) qCDebug(lcExpenses).noquote() << "createExpense: uploaded image id=" + image.id();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (traced) {
                qCWarning(lcExpenses).noquote() << "createExpense: failed to upload image: " + Exception::textOf(failure);
            }
            // The exception goes on unchanged, whether or not it was logged.
            std::rethrow_exception(failure);
        }
    }
    co_return ids;
}

QCoro::Task<std::optional<QString>> ExpenseNotifier::runCreate(ExpenseNotifier self,
                                                               std::shared_ptr<NewExpenseAttempts> attempts,
                                                               QString name, double amount, Timestamp date,
                                                               QString categoryId, std::optional<QString> note,
                                                               std::optional<QString> payerId, QStringList images) {
    qCDebug(lcExpenses).noquote() << u"createExpense: categoryId=%1, imagesCount=%2"_s.arg(categoryId).arg(images.size());
    std::exception_ptr failure;
    std::optional<QString> id;
    try {
        // Every attempt of the form sends the same id: a row an earlier attempt stored (before a
        // later step failed or its answer was lost) takes the form's values now, the payer too,
        // and no second expense is stored.
        qCDebug(lcExpenses) << "createExpense: creating expense...";
        id = co_await self._household->createExpense(date, categoryId, name, note, payerId, amount, attempts->entry.id());
        qCDebug(lcExpenses).noquote() << "createExpense: expenseId=" + id.value_or(u"null"_s);
        // Set before any picture is handled. If an upload then throws, the caller gets no return
        // value, but can still see in `attempts` that the expense exists.
        if (id) attempts->storedId = id;
        // A missing id is not treated as an error: no picture is uploaded and the caller gets an
        // empty result.
        if (!id) {
            qCDebug(lcExpenses) << "createExpense: expenseId is null, returning";
        } else if (images.isEmpty()) {
            qCDebug(lcExpenses) << "createExpense: no images to upload";
        } else {
            qCDebug(lcExpenses).noquote() << u"createExpense: uploading %1 images..."_s.arg(images.size());
            // On a first attempt nothing has been uploaded yet, which saves the question to the
            // image source.
            if (!attempts->uploaded.isEmpty()) {
                // A picture an earlier attempt uploaded is linked as it is, unless it is gone since.
                const QStringList kept = attempts->uploaded.values();
                const QStringList stored = co_await self._images->storedImageIds(kept);
                // erase() already returns the next entry, so the iterator is advanced only for
                // entries that stay. With a -> 1 and b -> 2 noted and only 2 still stored, a is
                // dropped and uploaded again below, while b keeps its id.
                for (auto it = attempts->uploaded.begin(); it != attempts->uploaded.end();) {
                    it = stored.contains(it.value()) ? std::next(it) : attempts->uploaded.erase(it);
                }
            }
            // Only the paths in `images` are looked up, so a picture uploaded by an earlier
            // attempt but since taken off the form is not linked.
            const QStringList imageIds = co_await uploadAll(self, images, true, attempts);
            qCDebug(lcExpenses).noquote() << u"createExpense: inserting expense images, expenseId=%1, imageIds=[%2]"_s.arg(
                *id, imageIds.join(u", "_s));
            co_await self._household->insertExpenseImages(*id, imageIds);
            qCDebug(lcExpenses) << "createExpense: expense images inserted successfully";
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcExpenses).noquote() << "createExpense: error occurred: " + Exception::textOf(failure);
        std::rethrow_exception(failure);
    }
    qCDebug(lcExpenses).noquote() << "createExpense: completed successfully, expenseId=" + id.value_or(u"null"_s);
    co_return id;
}

// The row is saved first, then pictures are removed, then added, each step awaited before the
// next. An exception ends the update there, and the steps already done are not rolled back.
// `receipts` must not be null, even when no picture changed.
QCoro::Task<void> ExpenseNotifier::runUpdate(ExpenseNotifier self, QString expenseId, QString name, double amount,
                                             Timestamp date, QString categoryId, std::optional<QString> note,
                                             std::shared_ptr<ExpenseReceiptChanges> receipts) {
    co_await self._household->updateExpense(expenseId, categoryId, name, amount, date, note);
    if (!receipts->removed.isEmpty()) {
        // A copy, because `receipts` is shared with the caller and could change during the awaits;
        // both deletions have to work on the same pictures.
        const QList<AppImage> removed = receipts->removed;
        // The links go before the pictures, so a failure between the two leaves no expense
        // pointing at a deleted picture.
        co_await self._household->deleteExpenseImages(idsOf(removed));
        co_await self._images->deleteImages(removed);
    }
    if (!receipts->added.isEmpty()) {
        // No attempts are passed, so a repeated update uploads all added files again. The new ids
        // are linked only once every upload has succeeded.
        const QStringList imageIds = co_await uploadAll(self, receipts->added, false);
        co_await self._household->insertExpenseImages(expenseId, imageIds);
    }
}

// Only the expense row: its receipt pictures stay stored.
QCoro::Task<void> ExpenseNotifier::runDelete(ExpenseNotifier self, QString expenseId) {
    co_await self._household->deleteExpense(expenseId);
}

} // namespace kivelo
