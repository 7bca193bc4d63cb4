#include "context.h"

#include <memory>
#include <thread>
#include <vector>

#include "api_error.h"
#include "request_transaction.h"

namespace kivelo {

namespace {

// The connections opened ahead, once the SQL is in place: a page asks for up to four reads at once
// and the pool hands back the connection freed last, so these few serve nearly every read.
constexpr int kWarmConnections = 4;

// The first run of a large read on a connection plans its queries and loads the catalog entries
// they use: the calendar's month took 120-130 ms on a fresh connection against 55 ms on one that
// had read a month before. A long-running backend's connections have long paid that; a stand-in
// started a moment ago has not, so its connections pay it here, for no household, before anyone
// reads (private.warm_up_connection). A warm-up that fails only costs its connection the head start.
void warmUpConnections(DbPool& pool) {
  // Held together, so each is a connection of its own: taken one after the other, the pool would
  // hand the same one back each time.
  std::vector<std::unique_ptr<RequestTransaction>> transactions;
  for (int i = 0; i < kWarmConnections; ++i) {
    try {
      transactions.push_back(std::make_unique<RequestTransaction>(pool, RequestAuth::service()));
    } catch (const ApiError&) {
      break;
    }
  }
  std::vector<std::thread> threads;
  for (auto& transaction : transactions) {
    threads.emplace_back([&transaction] {
      try {
        transaction->execAndCommit("select private.warm_up_connection()");
      } catch (const ApiError&) {
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace

Context::Context(Settings settings)
    : _settings(std::move(settings)),
      _jwt(_settings.jwtSecret),
      _db(_settings.pgUri, _settings.dbPoolSize),
      _schema(_db, [this] { warmUpConnections(_db); }) {}

}  // namespace kivelo
