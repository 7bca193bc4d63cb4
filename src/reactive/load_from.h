#pragma once

#include "reactive/ref.h"

#include <QCoroTask>

#include <functional>

namespace kivelo {

// A FutureProvider's builder that watches the service `source` provides (a shared pointer) and
// answers what its method `read` answers, the service kept alive until then:
//
//     const FutureProvider<QList<ChorePreset>> chorePresetsProvider{
//         &loadFrom<choreRepositoryProvider, &ChoreRepository::getPresets>, {...}};
//
// A builder that does more than that one call is written out.
template<const auto &source, auto read>
auto loadFrom(Ref ref) -> decltype(std::invoke(read, *ref.watch(source))) {
    const auto service = ref.watch(source);
    co_return co_await std::invoke(read, *service);
}

} // namespace kivelo
