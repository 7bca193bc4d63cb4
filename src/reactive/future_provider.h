#pragma once

#include "reactive/future_element.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"

#include <QCoroTask>

#include <memory>

namespace kivelo {

// An asynchronous value: a coroutine whose result the container holds as AsyncValue<T>. The builder
// is a plain function taking its arguments by value (a coroutine lambda would lose its captures):
//
//     QCoro::Task<QList<Todo>> loadTodos(Ref ref) {
//         const auto &repository = ref.watch(todoRepositoryProvider);
//         co_return co_await repository.getTodos(ref.watch(includeCompletedProvider));
//     }
//     inline const FutureProvider<QList<Todo>> todosProvider{&loadTodos};
template<typename T>
class FutureProvider {
public:
    using Element = FutureElement<T>;
    using Builder = QCoro::Task<T> (*)(Ref);

    explicit FutureProvider(Builder builder, ProviderOptions options = {})
        : _builder(builder), _options(std::move(options)) {}
    FutureProvider(const FutureProvider &) = delete;
    FutureProvider &operator=(const FutureProvider &) = delete;

    Element &elementIn(ProviderContainer &container) const {
        return container.elementFor<Element>(this, [&] {
            auto element = std::make_unique<Element>(container, _builder, _options.keepAlive,
                                             _options.retry.value_or(container.defaultRetry()), _options.name);
            element->appWide = _options.appWide;
            return element;
        });
    }
    Element *findIn(ProviderContainer &container) const { return static_cast<Element *>(container.findElement(this)); }

private:
    Builder _builder;
    ProviderOptions _options;
};

} // namespace kivelo
