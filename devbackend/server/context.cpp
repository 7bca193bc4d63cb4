#include "context.h"

#include <cstdio>

#include "db_error.h"

namespace kivelo {

namespace {

// The connections opened ahead, once the SQL is in place: a page asks for up to four reads at once
// and the pool hands back the connection freed last, so these few serve nearly every read.
constexpr int kWarmConnections = 4;

// The first run of a large read on a connection plans its queries and loads the catalog entries
// they use: the calendar's month took 120-130 ms on a fresh connection against 55 ms on one that
// had read a month before. A long-running backend's connections have long paid that; a stand-in
// started a moment ago has not, so its connections pay it here, for no household, before anyone
// reads (private.warm_up_connection).
void warmUpConnection(DbConnection& conn) {
  conn.execPipeline({{"begin", {}},
                     {"select set_config('role', 'service_role', true),"
                      " set_config('request.jwt.claims', '{\"role\":\"service_role\"}', true)",
                      {}},
                     {"select private.warm_up_connection()", {}},
                     {"commit", {}}});
}

}  // namespace

Context::Context(Settings settings)
    : _settings(std::move(settings)),
      _jwt(_settings.jwtSecret),
      _db(_settings.pgUri, _settings.dbPoolSize),
      _schema(_db, [this] {
        try {
          _db.warmUp(kWarmConnections, warmUpConnection);
        } catch (const DbError& error) {
          std::fprintf(stderr, "connection warm-up failed: %s\n", error.what());
        }
      }) {}

}  // namespace kivelo
