#pragma once

#include "reactive/notifier_element.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"

#include <memory>

namespace kivelo {

// Holds a notifier N (a subclass of Notifier<State>): its value is N's state, and
// container.notifier(p) gives the object for its write methods.
//
//     inline const NotifierProvider<TodoNotifier> todoNotifierProvider{{.keepAlive = true}};
template<typename N>
class NotifierProvider {
public:
    using Element = NotifierElement<N>;
    using Factory = std::unique_ptr<N> (*)();

    explicit NotifierProvider(ProviderOptions options = {})
        : NotifierProvider([] { return std::make_unique<N>(); }, std::move(options)) {}
    explicit NotifierProvider(Factory factory, ProviderOptions options = {})
        : _factory(factory), _options(std::move(options)) {}
    NotifierProvider(const NotifierProvider &) = delete;
    NotifierProvider &operator=(const NotifierProvider &) = delete;

    Element &elementIn(ProviderContainer &container) const {
        return container.elementFor<Element>(this, [&] {
            auto element = std::make_unique<Element>(container, _factory, _options.keepAlive, _options.name);
            element->appWide = _options.appWide;
            return element;
        });
    }
    Element *findIn(ProviderContainer &container) const { return static_cast<Element *>(container.findElement(this)); }

private:
    Factory _factory;
    ProviderOptions _options;
};

} // namespace kivelo
