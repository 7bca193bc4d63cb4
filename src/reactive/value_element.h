/*
 * Caches the outcome of a builder function, either a value or an exception, and notifies listeners
 * when a rebuild changes it. performBuild() fills the two fields and value() reads them, the error
 * first.
 */
#pragma once

#include "foundation/core/exception.h"
#include "reactive/provider_element.h"
#include "reactive/ref.h"

#include <concepts>
#include <exception>
#include <functional>
#include <optional>

namespace kivelo {

// The live value of a Provider: computed synchronously; a computation that throws keeps the
// exception, and reading the value throws it again.
template<typename T>
class ValueElement final : public ProviderElement {
public:
    using Value = T;
    using Builder = std::function<T(Ref &)>;

    ValueElement(ProviderContainer &container, Builder builder, bool keepAlive, QString name)
        : ProviderElement(container, keepAlive, std::move(name)), _builder(std::move(builder)) {}

    const T &value() const {
        // Checked before the value because a failed rebuild leaves the previous value in place;
        // the error has to hide it.
        if (_error) {
            std::rethrow_exception(_error);
        }
        if (!_value) {
            throw Exception(QStringLiteral("%1 was read while it was being built (it depends on itself)").arg(name()));
        }
        return *_value;
    }

protected:
    void performBuild(bool) override {
        Ref ref(*this);
        // A stored error counts as an earlier outcome too, so only the very first build stays
        // silent.
        const bool hadValue = _value.has_value() || _error;
        try {
            std::optional<T> next;
            // Built into a local first, so a throwing builder leaves `_value` untouched.
            next.emplace(_builder(ref));
            // Recovery from an error is a change even if the value is the old one: after 5, a
            // failure and 5 again, listeners hear of both the failure and the recovery.
            bool changed = !_value.has_value() || _error;
            if constexpr (std::equality_comparable<T>) {
                changed = changed || !(*_value == *next);
            } else {
                changed = true;
            }
            _error = nullptr;
            _value.reset();
            _value.emplace(std::move(*next));
            if (changed && hadValue) {
                notifyListeners();
            }
        } catch (...) {
            _error = std::current_exception();
            if (hadValue) {
                notifyListeners();
            }
        }
    }

private:
    Builder _builder;
    std::optional<T> _value;
    std::exception_ptr _error;
};

} // namespace kivelo
