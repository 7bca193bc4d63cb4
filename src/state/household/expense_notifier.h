#pragma once

#include "data/create_once.h"
#include "data/household_data_source.h"
#include "data/image_data_source.h"
#include "foundation/core/timestamp.h"
#include "model/core/media/app_image.h"
#include "reactive/provider.h"

#include <QHash>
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

// One new-entry form's attempts at storing its expense or income. Every attempt sends the same id,
// so a later attempt (after an upload or the links failed, or an answer was lost) completes the
// row stored before, with the form's current values, instead of storing a second one; a receipt
// uploaded by an earlier attempt is linked as it is, not uploaded again.
struct NewExpenseAttempts {
    CreateOnce entry;
    // Set once an attempt is known to have stored the row.
    std::optional<QString> storedId;
    // The picture each picked file became.
    QHash<QString, QString> uploaded;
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
    static QCoro::Task<QStringList> uploadAll(ExpenseNotifier self, QStringList files, bool traced,
                                              std::shared_ptr<NewExpenseAttempts> attempts = {});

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
