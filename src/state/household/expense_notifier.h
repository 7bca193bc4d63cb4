#pragma once

#include "data/household_data_source.h"
#include "data/image_data_source.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"
#include "reactive/provider.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kivelo {

// The receipt changes of an expense edit: stored pictures to unlink and remove, files to add.
struct ExpenseReceiptChanges {
    QList<AppImage> removed;
    QStringList added;
};

// One new-expense form's attempts at storing its expense. Once an attempt has stored the row, a
// later attempt of the same form (after an upload or the links failed) changes that row instead
// of storing the expense a second time.
struct NewExpenseAttempts {
    std::optional<QString> storedId;
};

// Writes expenses with their receipt pictures, step by step, and throws a failure to the caller.
// What the steps before it stored stays stored:
// - a new expense stores the row, then uploads the pictures one by one, then links them;
// - an edit changes the row, unlinks and removes the receipts marked for removal, then uploads
//   and links the new ones;
// - a deletion removes the row only (its pictures stay stored).
class ExpenseNotifier {
public:
    // How one file becomes a stored picture (the image data source's upload unless replaced).
    using Upload = std::function<QCoro::Task<AppImage>(QString path)>;

    ExpenseNotifier(std::shared_ptr<HouseholdDataSource> household, std::shared_ptr<ImageDataSource> images);

    void setUpload(Upload upload) { _upload = std::move(upload); }

    // The stored expense's id; none when nothing was stored (no saved group or member).
    QCoro::Task<std::optional<QString>> createExpense(std::shared_ptr<NewExpenseAttempts> attempts, QString name,
                                                      double amount, Timestamp date, QString categoryId,
                                                      std::optional<QString> note, std::optional<QString> payerId,
                                                      QStringList images);
    QCoro::Task<void> updateExpense(QString expenseId, QString name, double amount, Timestamp date,
                                    QString categoryId, std::optional<QString> note,
                                    std::shared_ptr<ExpenseReceiptChanges> receipts);
    QCoro::Task<void> deleteExpense(QString expenseId);

private:
    static QCoro::Task<std::optional<QString>> runCreate(ExpenseNotifier self,
                                                         std::shared_ptr<NewExpenseAttempts> attempts, QString name,
                                                         double amount, Timestamp date, QString categoryId,
                                                         std::optional<QString> note, std::optional<QString> payerId,
                                                         QStringList images);
    static QCoro::Task<void> runUpdate(ExpenseNotifier self, QString expenseId, QString name, double amount,
                                       Timestamp date, QString categoryId, std::optional<QString> note,
                                       std::shared_ptr<ExpenseReceiptChanges> receipts);
    static QCoro::Task<void> runDelete(ExpenseNotifier self, QString expenseId);
    // Uploads the files one after another, in order, and answers the stored pictures' ids; the
    // steps are logged when `traced`.
    static QCoro::Task<QStringList> uploadAll(ExpenseNotifier self, QStringList files, bool traced);

    std::shared_ptr<HouseholdDataSource> _household;
    std::shared_ptr<ImageDataSource> _images;
    Upload _upload;
};

// The writer of the running client, over the household and image data sources.
inline const Provider<std::shared_ptr<ExpenseNotifier>> expenseNotifierProvider{
    [](Ref &ref) {
        return std::make_shared<ExpenseNotifier>(ref.watch(householdDataSourceProvider),
                                                 ref.watch(imageDataSourceProvider));
    },
    {.keepAlive = true, .name = QStringLiteral("expenseNotifierProvider")}};

} // namespace kivelo
