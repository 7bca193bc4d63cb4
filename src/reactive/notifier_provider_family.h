/*
 * Calling the family yields a light handle holding just the family's address and the argument; the
 * handle's elementIn() passes the container a callback to makeElement(), which builds the
 * notifier's element.
 */
#pragma once

#include "reactive/family_member.h"
#include "reactive/notifier_element.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"

#include <memory>

namespace kivelo {

// A family of notifiers keyed by an argument; each member is made as N(arg).
template<typename N, typename Arg>
class NotifierProviderFamily {
public:
    using Element = NotifierElement<N>;

    explicit NotifierProviderFamily(ProviderOptions options = {}) : _options(std::move(options)) {}
    NotifierProviderFamily(const NotifierProviderFamily &) = delete;
    NotifierProviderFamily &operator=(const NotifierProviderFamily &) = delete;

    FamilyMember<NotifierProviderFamily, Arg> operator()(Arg arg) const { return {this, std::move(arg)}; }

    void forEachIn(ProviderContainer &container, const std::function<void(ProviderElement &)> &visit) const {
        container.forEachFamilyElement(this, visit);
    }

    std::unique_ptr<Element> makeElement(ProviderContainer &container, const Arg &arg) const {
        // NotifierElement calls its factory again on each rebuild, so the lambda owns a copy of
        // the argument; a reference could dangle once the caller's handle is gone.
        auto element = std::make_unique<Element>(
            container, [arg] { return std::make_unique<N>(arg); }, _options.keepAlive, _options.name);
        element->appWide = _options.appWide;
        return element;
    }

private:
    ProviderOptions _options;
};

} // namespace kivelo
