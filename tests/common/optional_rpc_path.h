#pragma once

// Which way an optional server function call should go against the running stand-in: through the
// function on the default profile, through the plain table requests on the "hosted" profile
// (scripts/backend start --profile hosted writes KIVELO_BACKEND_PROFILE into the env file).
//
//   QCOMPARE(OptionalRpc::of(client).lastPath(u"sync_todo_subtasks"_s), test::expectedOptionalPath());

#include "data/optional_rpc.h"

#include <QString>
#include <QtGlobal>

namespace kivelo::test {

inline bool backendLacksOptionalFunctions() {
    return qEnvironmentVariable("KIVELO_BACKEND_PROFILE") == QStringLiteral("hosted");
}

inline OptionalRpc::Path expectedOptionalPath() {
    return backendLacksOptionalFunctions() ? OptionalRpc::Path::fallback : OptionalRpc::Path::function;
}

} // namespace kivelo::test
