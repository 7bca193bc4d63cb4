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

// Receipt files are looked at before anything is sent: a file that cannot be read, is larger than
// kMaxBytes or does not decode as a picture is refused with the reason.
namespace ReceiptFiles {
inline constexpr qint64 kMaxBytes = 20 * 1024 * 1024;
// None when the file may be uploaded; else a text naming the file and what is wrong.
std::optional<QString> problem(const QString &path);
} // namespace ReceiptFiles

// The receipt changes of an expense edit still to be done. The writer takes each step off once it
// is stored, so that a retry after a failure does only what is left.
struct ExpenseReceiptChanges {
    QList<AppImage> removed;
    QStringList added;
};

// Writes expenses with their receipt pictures. Every operation either completes or leaves the
// backend as it found it as far as it can, and throws the failure to the caller:
// - a new expense uploads its pictures first, then stores the row under the caller's id and links
//   the pictures; a failure at any step takes back what the attempt stored (pictures, row), so a
//   form can simply try again and never stores the expense twice;
// - an edit changes the row, removes the receipts marked for removal (link, record and file) and
//   adds the new ones, each picture only once across retries;
// - a deletion removes the row and then its pictures.
class ExpenseNotifier {
public:
    // How one file becomes a stored picture (the image data source's upload unless replaced).
    using Upload = std::function<QCoro::Task<AppImage>(QString path)>;

    ExpenseNotifier(std::shared_ptr<HouseholdDataSource> household, std::shared_ptr<ImageDataSource> images);

    void setUpload(Upload upload) { _upload = std::move(upload); }

    QCoro::Task<void> createExpense(QString id, QString name, double amount, Timestamp date, QString categoryId,
                                    std::optional<QString> note, std::optional<QString> payerId, QStringList images);
    QCoro::Task<void> updateExpense(QString expenseId, QString name, double amount, Timestamp date,
                                    QString categoryId, std::optional<QString> note,
                                    std::shared_ptr<ExpenseReceiptChanges> receipts);
    QCoro::Task<void> deleteExpense(QString expenseId);

private:
    static QCoro::Task<void> runCreate(ExpenseNotifier self, QString id, QString name, double amount, Timestamp date,
                                       QString categoryId, std::optional<QString> note,
                                       std::optional<QString> payerId, QStringList images);
    static QCoro::Task<void> runUpdate(ExpenseNotifier self, QString expenseId, QString name, double amount,
                                       Timestamp date, QString categoryId, std::optional<QString> note,
                                       std::shared_ptr<ExpenseReceiptChanges> receipts);
    static QCoro::Task<void> runDelete(ExpenseNotifier self, QString expenseId);
    // Uploads the files in order; when one fails, the ones already stored are removed again.
    static QCoro::Task<QList<AppImage>> uploadAll(ExpenseNotifier self, QStringList files);
    // Removes pictures (files and records) as a clean-up: failures are logged, not thrown.
    static QCoro::Task<void> discard(ExpenseNotifier self, QList<AppImage> images);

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
