#pragma once

#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"
#include "reactive/value_element.h"

#include <memory>

namespace kivelo {

// A plain value computed from other values (a data source, a repository, a derived value). Declare
// providers as namespace-scope constants; a provider is identified by its address.
//
//     inline const Provider<TodoRepository> todoRepositoryProvider{
//         [](Ref &ref) { return TodoRepository(ref.watch(todoDataSourceProvider)); }, {.keepAlive = true}};
template<typename T>
class Provider {
public:
    using Element = ValueElement<T>;
    using Builder = T (*)(Ref &);

    explicit Provider(Builder builder, ProviderOptions options = {}) : _builder(builder), _options(std::move(options)) {}
    Provider(const Provider &) = delete;
    Provider &operator=(const Provider &) = delete;

    Element &elementIn(ProviderContainer &container) const {
        return container.elementFor<Element>(this, [&] {
            auto element = std::make_unique<Element>(container, _builder, _options.keepAlive, _options.name);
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
