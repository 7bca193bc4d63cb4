#pragma once

#include "model/core/shopping/shopping_list_item.h"
#include "reactive/reactive.h"
#include "state/shopping/shopping_text.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kivelo {

// The shopping list's writes. Each sets loading, then done or the error, and never throws; it also
// answers whether the write went through, so a caller never shows a failed write as done. The
// caller invalidates what the write changed (shopping_state.h), whatever the outcome.
class ShoppingListNotifier : public Notifier<AsyncStatus> {
public:
    // Splits the text into items (ShoppingText) and stores them in one insert, with a notification
    // for the other members when asked. Text that holds no item writes nothing and succeeds; a name
    // that is too long, or too many items, refuses the whole text with the reason in the error.
    // `formId` is the id the form keeps for its create (ShoppingText::toRecords).
    QCoro::Task<bool> createItems(QString text, std::optional<QString> categoryId = std::nullopt, bool notify = false,
                                  QString formId = {});
    // Stores items given as name and note (a recipe's ingredients with their amounts) as they are:
    // commas and question marks inside a name or a note stay. Without a saved household or
    // member it fails instead of storing nothing.
    QCoro::Task<bool> createItemPieces(QList<ShoppingText::Piece> pieces, std::optional<QString> categoryId = std::nullopt,
                                       bool notify = false);
    // The completion, then the linked stock (only with a stock link and a quantity above 0).
    QCoro::Task<bool> toggleCompletion(QString id, bool completed, std::optional<QString> inventoryItemId, int quantity);
    QCoro::Task<bool> updateItem(std::optional<QString> categoryId, QString content, QString id,
                                 std::optional<QString> memo);
    QCoro::Task<bool> deleteItem(QString id);
    QCoro::Task<bool> deleteCompletedItems(std::optional<QString> categoryId);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    friend struct ShoppingWrites;
    bool finish(std::exception_ptr failure);
};

class ShoppingCategoryNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> createCategory(QString name);
    QCoro::Task<bool> updateCategory(QString id, QString name);
    QCoro::Task<bool> deleteCategory(QString id);
    QCoro::Task<bool> updateCategorySortOrder(QList<ShoppingListCategory> categories);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    friend struct ShoppingWrites;
    bool finish(std::exception_ptr failure);
};

class ShoppingImageNotifier : public Notifier<AsyncStatus> {
public:
    // A signed URL of the stored picture; the state is not touched and a failure is thrown.
    QCoro::Task<QString> getSignedUrl(QString filePath);
    // Uploads the files one by one, then links all of them to the item in one call. A file an
    // earlier call for the item uploaded (before an upload or the link failed, or the link's
    // answer was lost) is linked as that picture, never uploaded and linked a second time.
    QCoro::Task<bool> uploadAndAttachImages(QString itemId, QStringList filePaths);
    // Removes the picture's links, then the picture (its row and stored file).
    QCoro::Task<bool> deleteImage(QString imageId, QString filePath);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    friend struct ShoppingWrites;
    bool finish(std::exception_ptr failure);

    // The picture each file became, by item and file, until it is linked.
    QHash<QString, QString> _uploaded;
};

inline const NotifierProvider<ShoppingListNotifier> shoppingListNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("shoppingListNotifierProvider")}};
inline const NotifierProvider<ShoppingCategoryNotifier> shoppingCategoryNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("shoppingCategoryNotifierProvider")}};
inline const NotifierProvider<ShoppingImageNotifier> shoppingImageNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("shoppingImageNotifierProvider")}};

} // namespace kivelo
