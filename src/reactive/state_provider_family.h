/*
 * Turns a function and an argument into a StateElement. Calling the family only pairs its address
 * with the argument; makeElement builds the element, and forEachIn looks up elements by that same
 * address.
 */
#pragma once

#include "reactive/family_member.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"
#include "reactive/state_element.h"

#include <memory>

namespace kivelo {

// A family of simple state holders keyed by an argument; each member starts from initial(arg).
template<typename T, typename Arg>
class StateProviderFamily {
public:
    using Element = StateElement<T>;
    using Initial = T (*)(Ref &, const Arg &);

    explicit StateProviderFamily(Initial initial, ProviderOptions options = {})
        : _initial(initial), _options(std::move(options)) {}
    // The address is what identifies the family to the container, so a copy would count as a
    // different family.
    StateProviderFamily(const StateProviderFamily &) = delete;
    StateProviderFamily &operator=(const StateProviderFamily &) = delete;

    FamilyMember<StateProviderFamily, Arg> operator()(Arg arg) const { return {this, std::move(arg)}; }

    void forEachIn(ProviderContainer &container, const std::function<void(ProviderElement &)> &visit) const {
        container.forEachFamilyElement(this, visit);
    }

    std::unique_ptr<Element> makeElement(ProviderContainer &container, const Arg &arg) const {
        // The lambda owns copies of the function pointer and the argument, because the element
        // keeps it for later builds, when the caller's `arg` may be gone.
        auto element = std::make_unique<Element>(
            container, [initial = _initial, arg](Ref &ref) { return initial(ref, arg); }, _options.keepAlive,
            _options.name);
        element->appWide = _options.appWide;
        return element;
    }

private:
    Initial _initial;
    ProviderOptions _options;
};

} // namespace kivelo
