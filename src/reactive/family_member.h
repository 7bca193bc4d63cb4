#pragma once

#include "reactive/provider_container.h"

#include <memory>

namespace kivelo {

// One member of a family: the family and the argument. Members with equal arguments are the same
// value in a container. Made by calling the family: `moodCommentsProvider(moodId)`.
template<typename Family, typename Arg>
class FamilyMember {
public:
    using Element = typename Family::Element;

    FamilyMember(const Family *family, Arg arg) : _family(family), _arg(std::move(arg)) {}

    const Arg &arg() const { return _arg; }

    Element &elementIn(ProviderContainer &container) const {
        return container.familyElementFor<Element>(_family, _arg,
                                                   [&] { return _family->makeElement(container, _arg); });
    }
    Element *findIn(ProviderContainer &container) const {
        return static_cast<Element *>(container.findFamilyElement(static_cast<const void *>(_family), _arg));
    }

private:
    const Family *_family;
    Arg _arg;
};

} // namespace kivelo
