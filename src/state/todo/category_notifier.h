#pragma once

#include "reactive/reactive.h"

#include <QString>

#include <exception>
#include <memory>

#include <qcoro/qcorotask.h>

namespace kivelo {

class TodoRepository;

// Adds, renames and deletes todo categories. Each write sets loading, then done or the error; it
// never throws, and answers whether the write went through.
class CategoryNotifier : public Notifier<AsyncStatus> {
public:
    QCoro::Task<bool> createCategory(QString name);
    QCoro::Task<bool> updateCategory(QString id, QString name);
    QCoro::Task<bool> deleteCategory(QString id);

protected:
    AsyncStatus build() override { return AsyncStatus::done(); }

private:
    // Stores the outcome of a write; answers whether it went through.
    bool finish(std::exception_ptr failure);
    static QCoro::Task<bool> runCreateCategory(CategoryNotifier *self, QString name);
    static QCoro::Task<bool> runUpdateCategory(CategoryNotifier *self, QString id, QString name);
    static QCoro::Task<bool> runDeleteCategory(CategoryNotifier *self, QString id);
};

inline const NotifierProvider<CategoryNotifier> categoryNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("categoryNotifierProvider")}};

} // namespace kivelo
