#pragma once

#include "reactive/reactive.h"

#include <QString>

#include <functional>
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
    QCoro::Task<bool> run(std::function<QCoro::Task<void>(const std::shared_ptr<TodoRepository> &)> call);
};

inline const NotifierProvider<CategoryNotifier> categoryNotifierProvider{
    {.keepAlive = true, .name = QStringLiteral("categoryNotifierProvider")}};

} // namespace kivelo
