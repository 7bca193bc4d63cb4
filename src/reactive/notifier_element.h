#pragma once

#include "foundation/core/exception.h"
#include "reactive/provider_element.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace kivelo {

// The live value of a NotifierProvider: the notifier object and, as its value, the notifier's state.
template<typename N>
class NotifierElement final : public ProviderElement {
public:
    using Value = typename N::State;
    using Factory = std::function<std::unique_ptr<N>()>;

    NotifierElement(ProviderContainer &container, Factory factory, bool keepAlive, QString name)
        : ProviderElement(container, keepAlive, std::move(name)), _factory(std::move(factory)) {}
    ~NotifierElement() override { delete _notifier.data(); }

    const Value &value() const { return notifierOrThrow().state(); }
    N &notifier() { return notifierOrThrow(); }

protected:
    void performBuild(bool) override {
        const bool replacing = !_notifier.isNull();
        if (replacing) {
            // The rebuild may come from inside one of its own methods: let it return first.
            _notifier->detach();
            _notifier->deleteLater();
        }
        std::unique_ptr<N> next = _factory();
        next->attach(*this);
        next->initialize();
        _notifier = next.release();
        if (replacing) {
            notifyListeners();
        }
    }

    void aboutToDispose() override {
        if (_notifier) {
            _notifier->detach();
        }
    }

private:
    N &notifierOrThrow() const {
        if (!_notifier || !_notifier->_state) {
            throw Exception(QStringLiteral("%1 was used while it was being built (it depends on itself)").arg(name()));
        }
        return *_notifier;
    }

    Factory _factory;
    QPointer<N> _notifier;
};

} // namespace kivelo
