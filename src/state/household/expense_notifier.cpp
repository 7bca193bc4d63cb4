#include "state/household/expense_notifier.h"

#include "data/service/mime_type_lookup.h"
#include "foundation/core/exception.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Counts and ids only: names, amounts and file paths of a household's spending stay out of the log.
Q_LOGGING_CATEGORY(lcExpenses, "kivelo.state.ExpenseNotifier")

QStringList idsOf(const QList<AppImage> &images) {
    QStringList ids;
    for (const AppImage &image : images) ids.append(image.id());
    return ids;
}

// Only objects in the picture's own group folder are ever removed: a record naming another path
// ("../", another group) is left alone.
QList<AppImage> removable(const QList<AppImage> &images) {
    QList<AppImage> out;
    for (const AppImage &image : images) {
        const QString &path = image.filePath();
        const bool inOwnFolder = !image.groupId().isEmpty() && path.startsWith(image.groupId() + u'/') &&
                                 !path.split(u'/').contains(u".."_s);
        if (inOwnFolder) {
            out.append(image);
        } else {
            qCWarning(lcExpenses) << "not removing picture" << image.id() << "outside its group folder";
        }
    }
    return out;
}

} // namespace

std::optional<QString> ReceiptFiles::problem(const QString &path) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.isFile() || !info.isReadable()) return u"%1: File does not exist or cannot be read"_s.arg(name);
    if (info.size() > kMaxBytes) return u"%1: File is larger than %2 MB"_s.arg(name).arg(kMaxBytes / (1024 * 1024));
    if (!MimeTypeLookup::forPath(path)) return u"%1: Unknown file type"_s.arg(name);
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || reader.size().isEmpty()) return u"%1: Not a picture"_s.arg(name);
    return std::nullopt;
}

ExpenseNotifier::ExpenseNotifier(std::shared_ptr<HouseholdDataSource> household,
                                 std::shared_ptr<ImageDataSource> images)
    : _household(std::move(household)), _images(std::move(images)) {
    std::shared_ptr<ImageDataSource> source = _images;
    _upload = [source](QString path) { return source->uploadImage(std::move(path)); };
}

QCoro::Task<void> ExpenseNotifier::createExpense(QString id, QString name, double amount, Timestamp date,
                                                 QString categoryId, std::optional<QString> note,
                                                 std::optional<QString> payerId, QStringList images) {
    return runCreate(*this, std::move(id), std::move(name), amount, date, std::move(categoryId), std::move(note),
                     std::move(payerId), std::move(images));
}

QCoro::Task<void> ExpenseNotifier::updateExpense(QString expenseId, QString name, double amount, Timestamp date,
                                                 QString categoryId, std::optional<QString> note,
                                                 std::shared_ptr<ExpenseReceiptChanges> receipts) {
    return runUpdate(*this, std::move(expenseId), std::move(name), amount, date, std::move(categoryId),
                     std::move(note), std::move(receipts));
}

QCoro::Task<void> ExpenseNotifier::deleteExpense(QString expenseId) { return runDelete(*this, std::move(expenseId)); }

QCoro::Task<QList<AppImage>> ExpenseNotifier::uploadAll(ExpenseNotifier self, QStringList files) {
    QList<AppImage> stored;
    std::exception_ptr failure;
    for (int i = 0; i < files.size(); ++i) {
        qCDebug(lcExpenses) << "uploading image" << i + 1 << "/" << files.size();
        try {
            const AppImage image = co_await self._upload(files.at(i));
            stored.append(image);
            qCDebug(lcExpenses) << "uploaded image id=" << image.id();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) break;
    }
    if (failure) {
        qCWarning(lcExpenses).noquote() << "failed to upload image:" << Exception::textOf(failure);
        co_await discard(self, stored);
        std::rethrow_exception(failure);
    }
    co_return stored;
}

QCoro::Task<void> ExpenseNotifier::discard(ExpenseNotifier self, QList<AppImage> images) {
    const QList<AppImage> safe = removable(images);
    if (safe.isEmpty()) co_return;
    try {
        co_await self._images->deleteImages(safe);
    } catch (const std::exception &e) {
        qCWarning(lcExpenses).noquote() << "removing" << safe.size() << "pictures failed:" << Exception::textOf(e);
    }
}

QCoro::Task<void> ExpenseNotifier::runCreate(ExpenseNotifier self, QString id, QString name, double amount,
                                             Timestamp date, QString categoryId, std::optional<QString> note,
                                             std::optional<QString> payerId, QStringList images) {
    qCDebug(lcExpenses) << "createExpense: id=" << id << ", imagesCount=" << images.size();
    for (const QString &path : images) {
        if (const auto problem = ReceiptFiles::problem(path)) throw Exception(*problem);
    }
    const QList<AppImage> stored = co_await uploadAll(self, images);

    std::exception_ptr failure;
    bool rowStored = false;
    try {
        co_await self._household->createExpense(id, date, categoryId, name, note, payerId, amount);
        rowStored = true;
        co_await self._household->insertExpenseImages(id, idsOf(stored));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCWarning(lcExpenses).noquote() << "createExpense: error occurred:" << Exception::textOf(failure);
        // Take the attempt back: the row (its links go with it), then the pictures.
        if (rowStored) {
            try {
                co_await self._household->deleteExpense(id);
            } catch (const std::exception &e) {
                qCWarning(lcExpenses).noquote() << "createExpense: removing the row failed:" << Exception::textOf(e);
            }
        }
        co_await discard(self, stored);
        std::rethrow_exception(failure);
    }
    qCDebug(lcExpenses) << "createExpense: completed successfully, expenseId=" << id;
}

QCoro::Task<void> ExpenseNotifier::runUpdate(ExpenseNotifier self, QString expenseId, QString name, double amount,
                                             Timestamp date, QString categoryId, std::optional<QString> note,
                                             std::shared_ptr<ExpenseReceiptChanges> receipts) {
    for (const QString &path : receipts->added) {
        if (const auto problem = ReceiptFiles::problem(path)) throw Exception(*problem);
    }
    co_await self._household->updateExpense(expenseId, categoryId, name, amount, date, note);

    if (!receipts->removed.isEmpty()) {
        const QList<AppImage> removed = receipts->removed;
        co_await self._household->deleteExpenseImages(expenseId, idsOf(removed));
        // Unlinked now: what is left is only clean-up, so the step counts as done even when a file
        // stays behind.
        receipts->removed.clear();
        co_await discard(self, removed);
    }

    if (!receipts->added.isEmpty()) {
        const QList<AppImage> stored = co_await uploadAll(self, receipts->added);
        std::exception_ptr failure;
        try {
            co_await self._household->insertExpenseImages(expenseId, idsOf(stored));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await discard(self, stored);
            std::rethrow_exception(failure);
        }
        receipts->added.clear();
    }
}

// Only the expense row: its receipt pictures stay stored, as other members' apps expect.
QCoro::Task<void> ExpenseNotifier::runDelete(ExpenseNotifier self, QString expenseId) {
    co_await self._household->deleteExpense(expenseId);
}

} // namespace kivelo
