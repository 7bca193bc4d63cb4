/*
 * Holds one replaceable value and tells its dependents when it changes. A build and set() both
 * hand their value to replace(), and a false answer from it stops the notification. Where T can be
 * compared, an equal value counts as no change; otherwise each new value is a change.
 */
#pragma once

#include "foundation/core/exception.h"
#include "reactive/provider_element.h"
#include "reactive/ref.h"

#include <concepts>
#include <functional>
#include <optional>

namespace kivelo {

// The live value of a StateProvider: an initial value that screens replace with set().
// Invalidating it goes back to the initial value.
template<typename T>
class StateElement final : public ProviderElement {
public:
    using Value = T;
    using Initial = std::function<T(Ref &)>;

    StateElement(ProviderContainer &container, Initial initial, bool keepAlive, QString name)
        : ProviderElement(container, keepAlive, std::move(name)), _initial(std::move(initial)) {}

    const T &value() const {
        if (!_value) {
            throw Exception(QStringLiteral("%1 was read while it was being built (it depends on itself)").arg(name()));
        }
        return *_value;
    }

    void set(T next) {
        if (!replace(std::move(next))) {
            return;
        }
        notifyChanged();
    }

protected:
    void performBuild(bool) override {
        Ref ref(*this);
        // Taken before replace() fills the value: a first build has no earlier value to differ
        // from, so it notifies nobody.
        const bool hadValue = _value.has_value();
        if (replace(_initial(ref)) && hadValue) {
            notifyListeners();
        }
    }

private:
    bool replace(T next) {
        if constexpr (std::equality_comparable<T>) {
            if (_value && *_value == next) {
                return false;
            }
        }
        // Destroying the old value and constructing the new one in place means T needs no
        // assignment operator.
        _value.reset();
        _value.emplace(std::move(next));
        return true;
    }

    Initial _initial;
    std::optional<T> _value;
};

} // namespace kivelo
