#pragma once

#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"
#include "reactive/state_element.h"

#include <memory>

namespace kivelo {

// A simple state holder (a selection, a filter, a view mode): an initial value that screens replace
// with container.set() / WidgetRef::set().
//
//     inline const StateProvider<std::optional<QString>> selectedCategoryIdProvider{std::nullopt, {.keepAlive = true}};
template<typename T>
class StateProvider {
public:
    using Element = StateElement<T>;
    using Initial = T (*)(Ref &);

    explicit StateProvider(T initial, ProviderOptions options = {})
        : _initial([initial](Ref &) { return initial; }), _options(std::move(options)) {}
    explicit StateProvider(Initial initial, ProviderOptions options = {})
        : _initial(initial), _options(std::move(options)) {}
    StateProvider(const StateProvider &) = delete;
    StateProvider &operator=(const StateProvider &) = delete;

    Element &elementIn(ProviderContainer &container) const {
        return container.elementFor<Element>(this, [&] {
            auto element = std::make_unique<Element>(container, _initial, _options.keepAlive, _options.name);
            element->appWide = _options.appWide;
            return element;
        });
    }
    Element *findIn(ProviderContainer &container) const { return static_cast<Element *>(container.findElement(this)); }

private:
    typename Element::Initial _initial;
    ProviderOptions _options;
};

} // namespace kivelo
