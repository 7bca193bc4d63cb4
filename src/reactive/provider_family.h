/*
 * Describes a set of plain values that share one builder function, and makes the element for a
 * single argument when asked; the values themselves live in the container.
 */
#pragma once

#include "reactive/family_member.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"
#include "reactive/value_element.h"

#include <memory>

namespace kivelo {

// A family of plain values keyed by an argument (compared with ==). `family(arg)` names one member;
// invalidate(family) reaches every live member.
template<typename T, typename Arg>
class ProviderFamily {
public:
    using Element = ValueElement<T>;
    using Builder = T (*)(Ref &, const Arg &);

    explicit ProviderFamily(Builder builder, ProviderOptions options = {})
        : _builder(builder), _options(std::move(options)) {}
    // The object's address is the key of its members in the container, so a copy would name a
    // different, empty family.
    ProviderFamily(const ProviderFamily &) = delete;
    ProviderFamily &operator=(const ProviderFamily &) = delete;

    FamilyMember<ProviderFamily, Arg> operator()(Arg arg) const { return {this, std::move(arg)}; }

    // Having this method is what makes ProviderContainer::invalidate() treat the argument as a
    // whole family.
    void forEachIn(ProviderContainer &container, const std::function<void(ProviderElement &)> &visit) const {
        container.forEachFamilyElement(this, visit);
    }

    // The builder and argument are copied into the lambda, so later rebuilds do not depend on the
    // caller's reference.
    std::unique_ptr<Element> makeElement(ProviderContainer &container, const Arg &arg) const {
        auto element = std::make_unique<Element>(
            container, [builder = _builder, arg](Ref &ref) { return builder(ref, arg); }, _options.keepAlive,
            _options.name);
        element->appWide = _options.appWide;
        return element;
    }

private:
    Builder _builder;
    ProviderOptions _options;
};

} // namespace kivelo
