#pragma once

#include "reactive/family_store_base.h"
#include "reactive/provider_element.h"

#include <QHashFunctions>

#include <concepts>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kivelo {

template<typename Arg>
concept QtHashable = requires(const Arg &a) {
    { qHash(a) } -> std::convertible_to<size_t>;
};

// The live members of one family in one container, keyed by the argument's value (operator==;
// hashed with qHash when the argument has one).
template<typename Arg>
class FamilyStore final : public FamilyStoreBase {
public:
    ProviderElement *find(const Arg &arg) const {
        if constexpr (QtHashable<Arg>) {
            const auto it = _members.find(arg);
            return it == _members.end() ? nullptr : it->second.get();
        } else {
            for (const auto &[key, element] : _members) {
                if (key == arg) {
                    return element.get();
                }
            }
            return nullptr;
        }
    }

    ProviderElement &insert(const Arg &arg, std::unique_ptr<ProviderElement> element) {
        ProviderElement &ref = *element;
        if constexpr (QtHashable<Arg>) {
            _members.emplace(arg, std::move(element));
        } else {
            _members.emplace_back(arg, std::move(element));
        }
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
    struct Hasher {
        size_t operator()(const Arg &a) const { return qHash(a); }
    };
    using Map = std::conditional_t<QtHashable<Arg>, std::unordered_map<Arg, std::unique_ptr<ProviderElement>, Hasher>,
                                   std::vector<std::pair<Arg, std::unique_ptr<ProviderElement>>>>;
    Map _members;
};

} // namespace kivelo
