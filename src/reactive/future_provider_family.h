#pragma once

#include "reactive/family_member.h"
#include "reactive/future_element.h"
#include "reactive/provider_container.h"
#include "reactive/provider_options.h"
#include "reactive/ref.h"

#include <QCoroTask>

#include <memory>

namespace kivelo {

// A family of asynchronous values keyed by an argument. The builder takes the argument by value
// (it is a coroutine):
//
//     QCoro::Task<QList<MoodComment>> loadComments(Ref ref, QString moodId);
//     inline const FutureProviderFamily<QList<MoodComment>, QString> moodCommentsProvider{&loadComments};
template<typename T, typename Arg>
class FutureProviderFamily {
public:
    using Element = FutureElement<T>;
    using Builder = QCoro::Task<T> (*)(Ref, Arg);

    explicit FutureProviderFamily(Builder builder, ProviderOptions options = {})
        : _builder(builder), _options(std::move(options)) {}
    FutureProviderFamily(const FutureProviderFamily &) = delete;
    FutureProviderFamily &operator=(const FutureProviderFamily &) = delete;

    FamilyMember<FutureProviderFamily, Arg> operator()(Arg arg) const { return {this, std::move(arg)}; }

    void forEachIn(ProviderContainer &container, const std::function<void(ProviderElement &)> &visit) const {
        container.forEachFamilyElement(this, visit);
    }

    std::unique_ptr<Element> makeElement(ProviderContainer &container, const Arg &arg) const {
        auto element = std::make_unique<Element>(
            container, [builder = _builder, arg](Ref ref) { return builder(std::move(ref), arg); },
            _options.keepAlive, _options.retry.value_or(container.defaultRetry()), _options.name);
        element->appWide = _options.appWide;
        return element;
    }

private:
    Builder _builder;
    ProviderOptions _options;
};

} // namespace kivelo
