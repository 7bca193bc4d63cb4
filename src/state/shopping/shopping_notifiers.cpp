/*
 * Carries out the writes of the shopping notifiers for items, categories and pictures. A public
 * method passes its arguments to a static function of ShoppingWrites, which takes the data source
 * from the notifier's ref and runs the request in a coroutine. One-call writes go through `write`;
 * the two picture writes run their steps themselves under an ObjectGuard. Both routes set loading
 * first and hand the outcome to the notifier's `finish`, which stores done or the error and
 * answers whether the write went through. Fetching a signed address stands apart: it touches no
 * status and lets its failure reach the caller.
 */
#include "state/shopping/shopping_notifiers.h"

#include "data/image_data_source.h"
#include "data/preferences_service.h"
#include "data/shopping_data_source.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "reactive/status_write.h"
#include "state/shopping/shopping_text.h"

#include <QLoggingCategory>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Failed writes are logged under this category, so a Qt logging rule such as
// kivelo.state.shopping.warning=false silences them without touching other output.
Q_LOGGING_CATEGORY(lcShoppingState, "kivelo.state.shopping")

} // namespace

// The work of each write runs in a static coroutine that takes its arguments by value (the
// compiler destroys a coroutine argument made inside a co_await expression twice) and checks that
// the notifier still exists before it stores the outcome.
struct ShoppingWrites {
    template<typename N>
    static void begin(N *self) { self->setState(AsyncStatus::loading()); }

    // Turns an outcome into the final status: a null `failure` means done and true, anything else
    // is logged, kept as the error and answered with false. The exception stops here as a value,
    // so a caller learns of it from the answer or the status.
    template<typename N>
    static bool store(N *self, std::exception_ptr failure) {
        if (failure) {
            qCWarning(lcShoppingState).noquote() << "write failed:" << Exception::textOf(failure);
            self->setState(AsyncStatus::error(failure));
            return false;
        }
        self->setState(AsyncStatus::done());
        return true;
    }

    // Ends a write that ran its own steps. With the notifier gone there is no status to set and
    // `self` must not be touched, yet the answer still tells whether the requests succeeded.
    template<typename N>
    static bool end(N *self, const ObjectGuard &guard, std::exception_ptr failure) {
        return guard ? self->finish(failure) : !failure;
    }

    // A write that is one call of `work`, with the same states as the longer ones above.
    template<typename N>
    static QCoro::Task<bool> write(N *self, std::function<QCoro::Task<void>()> work) {
        // Adapts the statuses of statusWrite to this struct's two steps; it hides the static
        // `store` inside this function. Whatever is not loading goes to `finish` with its error,
        // and a null error there becomes done.
        const auto store = [self](AsyncStatus next) {
            if (next.isLoading()) {
                begin(self);
            } else {
                self->finish(next.error());
            }
        };
        return statusWrite(self, store, std::move(work));
    }

    static QCoro::Task<bool> createItems(ShoppingListNotifier *self, QString text, std::optional<QString> categoryId,
                                         bool notify, QString formId) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        // The lambda is no coroutine itself: it calls one that copies the captured values into its
        // own frame. Were the lambda the coroutine, its captures would dangle once the function
        // object is destroyed. The other writes that pass a lambda to a store coroutine follow the
        // same pattern.
        return write(self, [dataSource, text, categoryId, notify, formId] {
            return storeText(dataSource, text, categoryId, notify, formId);
        });
    }

    // Works without the notifier, holding the data source by shared pointer, so it can run on
    // after the notifier is gone. The form id is not looked at here, only handed to toRecords with
    // the group, user and category.
    static QCoro::Task<void> storeText(std::shared_ptr<ShoppingDataSource> dataSource, QString text,
                                       std::optional<QString> categoryId, bool notify, QString formId) {
        const PreferencesService preferences;
        const auto groupId = co_await preferences.loadGroupId();
        const auto memberId = co_await preferences.loadUserId();
        if (!groupId || !memberId) co_return;
        const QList<ShoppingText::Piece> pieces = ShoppingText::split(text);
        // Checked on the whole list before anything is sent: one problem rejects the complete
        // text, so no part of it is stored. The thrown message becomes the error status.
        if (const auto problem = ShoppingText::problem(pieces)) {
            throw Exception(*problem);
        }
        // A text that splits into nothing sends no request and still counts as a successful write.
        if (!pieces.isEmpty()) {
            const QList<CreateShoppingListItem> records = ShoppingText::toRecords(pieces, *groupId, *memberId, categoryId, formId);
            co_await dataSource->createShoppingListItems(records, notify);
        }
    }

    static QCoro::Task<bool> createPieces(ShoppingListNotifier *self, QList<ShoppingText::Piece> pieces,
                                          std::optional<QString> categoryId, bool notify) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, pieces, categoryId, notify] {
            return storePieces(dataSource, pieces, categoryId, notify);
        });
    }

    // Stores pieces that were already split, so the cleaning happens here instead of in
    // ShoppingText::split. A missing or empty group or user id ends in a translated error before
    // any piece is looked at.
    static QCoro::Task<void> storePieces(std::shared_ptr<ShoppingDataSource> dataSource,
                                         QList<ShoppingText::Piece> pieces, std::optional<QString> categoryId,
                                         bool notify) {
        const PreferencesService preferences;
        const auto groupId = co_await preferences.loadGroupId();
        const auto memberId = co_await preferences.loadUserId();
        if (!groupId || groupId->isEmpty() || !memberId || memberId->isEmpty()) {
            throw Exception(t().error().groupNotSelected());
        }
        QList<ShoppingText::Piece> kept;
        // Each piece is taken by copy because it is changed. A name " milk " with a memo of blanks
        // is kept as "milk" without a memo; a piece whose name is only blanks is dropped, whatever
        // its memo holds.
        for (ShoppingText::Piece piece : pieces) {
            piece.name = piece.name.trimmed();
            if (piece.memo) {
                piece.memo = piece.memo->trimmed();
                if (piece.memo->isEmpty()) piece.memo.reset();
            }
            if (!piece.name.isEmpty()) kept.append(piece);
        }
        // Runs after the cleaning, so it judges the names and memos that would be stored, and
        // dropped pieces cannot cause an error.
        if (const auto problem = ShoppingText::problem(kept)) {
            throw Exception(*problem);
        }
        if (!kept.isEmpty()) {
            co_await dataSource->createShoppingListItems(ShoppingText::toRecords(kept, *groupId, *memberId, categoryId),
                                                         notify);
        }
    }

    static QCoro::Task<bool> toggle(ShoppingListNotifier *self, QString id, bool completed,
                                    std::optional<QString> inventoryItemId, int quantity) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        auto inventory = self->ref().read(inventoryDataSourceProvider);
        return write(self, [dataSource, inventory, id, completed, inventoryItemId, quantity] {
            return storeCompletion(dataSource, inventory, id, completed, inventoryItemId, quantity);
        });
    }

    // The item's completion, then its stock (when it has one and a quantity was bought).
    static QCoro::Task<void> storeCompletion(std::shared_ptr<ShoppingDataSource> dataSource,
                                             std::shared_ptr<InventoryDataSource> inventory, QString id,
                                             bool completed, std::optional<QString> inventoryItemId, int quantity) {
        const auto memberId = co_await PreferencesService().loadUserId();
        if (!memberId) co_return;
        const QString member = *memberId;
        // The completion goes first: if it throws, the stock stays as it was. If the stock update
        // throws instead, the completion is already stored although the write reports an error.
        co_await dataSource->toggleItemCompletion(id, completed, member);
        // The quantity is always positive here, for ticking and unticking alike; `completed` goes
        // along to tell the two apart. With a quantity of 0 only the completion is written, even
        // when the item has a stock entry.
        if (inventoryItemId && quantity > 0) {
            const QString stock = *inventoryItemId;
            co_await inventory->updateInventoryQuantity(stock, quantity, completed);
        }
    }

    static QCoro::Task<bool> updateItem(ShoppingListNotifier *self, std::optional<QString> categoryId, QString content,
                                        QString id, std::optional<QString> memo) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, categoryId, content, id, memo] {
            return storeItem(dataSource, categoryId, content, id, memo);
        });
    }

    // Content and memo are passed on as given, neither trimmed nor checked as in storePieces, so
    // that has to happen in the caller.
    static QCoro::Task<void> storeItem(std::shared_ptr<ShoppingDataSource> dataSource,
                                       std::optional<QString> categoryId, QString content, QString id,
                                       std::optional<QString> memo) {
        const auto memberId = co_await PreferencesService().loadUserId();
        if (!memberId) co_return;
        const QString member = *memberId;
        co_await dataSource->updateShoppingListItem(categoryId, content, id, memo, member);
    }

    static QCoro::Task<bool> deleteItem(ShoppingListNotifier *self, QString id) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, id] { return dataSource->deleteShoppingListItem(id); });
    }

    static QCoro::Task<bool> deleteCompleted(ShoppingListNotifier *self, std::optional<QString> categoryId) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, categoryId] { return dataSource->deleteCompletedItems(categoryId); });
    }

    enum class CategoryWrite { create, rename, remove };

    // One function for three requests, each using only what it needs: creating ignores the id,
    // removing ignores the name.
    static QCoro::Task<bool> category(ShoppingCategoryNotifier *self, CategoryWrite what, QString id, QString name) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, what, id, name] {
            switch (what) {
            case CategoryWrite::create: return dataSource->createCategory(name);
            case CategoryWrite::rename: return dataSource->updateCategory(id, name);
            // Leaves the switch for the return below it, so the lambda returns a task on every
            // path.
            case CategoryWrite::remove: break;
            }
            return dataSource->deleteCategory(id);
        });
    }

    // The list is handed over in the order received; nothing is sorted or renumbered here.
    static QCoro::Task<bool> reorder(ShoppingCategoryNotifier *self, QList<ShoppingListCategory> categories) {
        auto dataSource = self->ref().read(shoppingDataSourceProvider);
        return write(self, [dataSource, categories] { return dataSource->updateCategorySortOrder(categories); });
    }

    // Uploads the files one by one, then attaches all of them in a single request. Ids of finished
    // uploads stay in `_uploaded` until the attaching succeeds. If the third of three files fails,
    // a second try takes two ids from there and uploads only the third.
    static QCoro::Task<bool> upload(ShoppingImageNotifier *self, QString itemId, QStringList filePaths) {
        ObjectGuard guard(self);
        begin(self);
        auto images = self->ref().read(imageDataSourceProvider);
        std::exception_ptr failure;
        QStringList ids;
        try {
            for (const QString &path : filePaths) {
                // The item id is part of the key, so the same file chosen for another item is
                // uploaded separately. The line break keeps the two parts apart.
                const QString key = itemId + u'\n' + path;
                if (self->_uploaded.contains(key)) {
                    ids.append(self->_uploaded.value(key));
                    continue;
                }
                const AppImage image = co_await images->uploadImage(path);
                // The notifier may have gone during the upload, and the next line writes to its
                // member. Leaving here means the remaining files are not uploaded and nothing is
                // attached.
                if (!guard) co_return false;
                self->_uploaded.insert(key, image.id());
                ids.append(image.id());
            }
            if (!ids.isEmpty()) co_await images->insertShoppingListItemImages(itemId, ids);
            // Once attached, the ids are forgotten, so choosing the same file for this item later
            // uploads it afresh. When attaching throws, this is skipped and the ids wait for the
            // next try.
            if (guard) {
                for (const QString &path : filePaths) self->_uploaded.remove(itemId + u'\n' + path);
            }
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        co_return end(self, guard, failure);
    }

    static QCoro::Task<bool> deleteImage(ShoppingImageNotifier *self, QString imageId, QString filePath) {
        ObjectGuard guard(self);
        begin(self);
        auto images = self->ref().read(imageDataSourceProvider);
        std::exception_ptr failure;
        QStringList ids;
        ids.append(imageId);
        try {
            // The link to the item is removed before the picture itself. If this throws, the
            // picture is not deleted, so the item is not left pointing at a missing one.
            co_await images->deleteShoppingListItemImages(ids);
            co_await images->deleteImage(imageId, filePath);
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        co_return end(self, guard, failure);
    }

    // Holds the data source by shared pointer and no notifier, so the request can finish after the
    // notifier is gone.
    static QCoro::Task<QString> signedUrl(std::shared_ptr<ImageDataSource> images, QString filePath) {
        co_return co_await images->getSignedUrl(filePath);
    }
};

// Not a coroutine: it moves its arguments into the static function and returns that task. The
// other public methods do the same.
QCoro::Task<bool> ShoppingListNotifier::createItems(QString text, std::optional<QString> categoryId, bool notify,
                                                    QString formId) {
    return ShoppingWrites::createItems(this, std::move(text), std::move(categoryId), notify, std::move(formId));
}
QCoro::Task<bool> ShoppingListNotifier::createItemPieces(QList<ShoppingText::Piece> pieces,
                                                         std::optional<QString> categoryId, bool notify) {
    return ShoppingWrites::createPieces(this, std::move(pieces), std::move(categoryId), notify);
}
QCoro::Task<bool> ShoppingListNotifier::toggleCompletion(QString id, bool completed,
                                                         std::optional<QString> inventoryItemId, int quantity) {
    return ShoppingWrites::toggle(this, std::move(id), completed, std::move(inventoryItemId), quantity);
}
QCoro::Task<bool> ShoppingListNotifier::updateItem(std::optional<QString> categoryId, QString content, QString id,
                                                   std::optional<QString> memo) {
    return ShoppingWrites::updateItem(this, std::move(categoryId), std::move(content), std::move(id), std::move(memo));
}
QCoro::Task<bool> ShoppingListNotifier::deleteItem(QString id) { return ShoppingWrites::deleteItem(this, std::move(id)); }
QCoro::Task<bool> ShoppingListNotifier::deleteCompletedItems(std::optional<QString> categoryId) {
    return ShoppingWrites::deleteCompleted(this, std::move(categoryId));
}
// The way back from ShoppingWrites: `write` and `end` call it on the notifier, and it leads to
// `store`. The other two notifiers have the same link.
bool ShoppingListNotifier::finish(std::exception_ptr failure) { return ShoppingWrites::store(this, failure); }

QCoro::Task<bool> ShoppingCategoryNotifier::createCategory(QString name) {
    return ShoppingWrites::category(this, ShoppingWrites::CategoryWrite::create, QString(), std::move(name));
}
QCoro::Task<bool> ShoppingCategoryNotifier::updateCategory(QString id, QString name) {
    return ShoppingWrites::category(this, ShoppingWrites::CategoryWrite::rename, std::move(id), std::move(name));
}
QCoro::Task<bool> ShoppingCategoryNotifier::deleteCategory(QString id) {
    return ShoppingWrites::category(this, ShoppingWrites::CategoryWrite::remove, std::move(id), QString());
}
QCoro::Task<bool> ShoppingCategoryNotifier::updateCategorySortOrder(QList<ShoppingListCategory> categories) {
    return ShoppingWrites::reorder(this, std::move(categories));
}
bool ShoppingCategoryNotifier::finish(std::exception_ptr failure) { return ShoppingWrites::store(this, failure); }

QCoro::Task<QString> ShoppingImageNotifier::getSignedUrl(QString filePath) {
    return ShoppingWrites::signedUrl(ref().read(imageDataSourceProvider), std::move(filePath));
}
QCoro::Task<bool> ShoppingImageNotifier::uploadAndAttachImages(QString itemId, QStringList filePaths) {
    return ShoppingWrites::upload(this, std::move(itemId), std::move(filePaths));
}
QCoro::Task<bool> ShoppingImageNotifier::deleteImage(QString imageId, QString filePath) {
    return ShoppingWrites::deleteImage(this, std::move(imageId), std::move(filePath));
}
bool ShoppingImageNotifier::finish(std::exception_ptr failure) { return ShoppingWrites::store(this, failure); }

} // namespace kivelo
