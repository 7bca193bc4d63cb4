#pragma once

#include "reactive/family_store_base.h"
#include "reactive/provider_element.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kivelo {

// The live members of one family in one container, keyed by the argument's value (operator==).
//
// One layout for every argument type, on purpose: choosing a hash table "when the argument has a
// qHash" made the answer depend on which qHash overloads a source file happened to see (a
// `kivelo::qHash` for a record, declared before this header, hides the global ones for `int`), so
// two files could build this class with different members. With inlining, one file then read the
// other's store with the wrong layout. A family has a handful of live members (its watched
// arguments), so a linear search costs nothing worth a second layout.
template<typename Arg>
class FamilyStore final : public FamilyStoreBase {
public:
    ProviderElement *find(const Arg &arg) const {
        for (const auto &[key, element] : _members) {
            if (key == arg) {
                return element.get();
            }
        }
        return nullptr;
    }

    ProviderElement &insert(const Arg &arg, std::unique_ptr<ProviderElement> element) {
        ProviderElement &ref = *element;
        _members.emplace_back(arg, std::move(element));
        return ref;
    }

    void forEach(const std::function<void(ProviderElement &)> &visit) override {
        std::vector<ProviderElement *> elements;
        elements.reserve(_members.size());
        for (auto &[key, element] : _members) {
            elements.push_back(element.get());
        }
        for (ProviderElement *e : elements) {
            visit(*e);
        }
    }

    std::unique_ptr<ProviderElement> take(const ProviderElement *element) override {
        for (auto it = _members.begin(); it != _members.end(); ++it) {
            if (it->second.get() == element) {
                auto owned = std::move(it->second);
                _members.erase(it);
                return owned;
            }
        }
        return nullptr;
    }

    int size() const override { return static_cast<int>(_members.size()); }

private:
    std::vector<std::pair<Arg, std::unique_ptr<ProviderElement>>> _members;
};

} // namespace kivelo
