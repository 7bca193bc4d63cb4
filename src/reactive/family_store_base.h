#pragma once

#include "reactive/provider_element.h"

#include <functional>
#include <memory>

namespace kivelo {

// What the container needs of a family's members whatever the argument type (see FamilyStore).
class FamilyStoreBase {
public:
    virtual ~FamilyStoreBase() = default;
    virtual void forEach(const std::function<void(ProviderElement &)> &visit) = 0;
    virtual std::unique_ptr<ProviderElement> take(const ProviderElement *element) = 0;
    virtual int size() const = 0;
};

} // namespace kivelo
