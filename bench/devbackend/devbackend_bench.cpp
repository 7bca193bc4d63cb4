// Latency and throughput of the stand-in's REST gateway for two typical reads, next to the same
// queries sent straight to PostgreSQL through libpq. Bounded: a fixed number of requests per case
// and a time limit; loopback only.
#include <httplib.h>
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Each case sends at most 4 × 500 = 2000 requests.
constexpr int kThreads = 4;
constexpr int kRequestsPerThread = 500;
// Applies to each call of run() on its own, and is checked only between requests: one already
// under way is not cut short.
constexpr auto kTimeLimit = std::chrono::seconds(20);

// An empty variable counts as unset. The exception reaches the catch in main, which prints the
// name and exits with 1.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') throw std::runtime_error(std::string(name) + " is not set");
  return value;
}

// The caller owns the connection and must end it with PQfinish. PQconnectdb returns an object even
// when the connection failed, so the status has to be asked, not the pointer.
PGconn* connect(const std::string& uri) {
  PGconn* conn = PQconnectdb(uri.c_str());
  if (PQstatus(conn) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn));
  return conn;
}

void execOrThrow(PGconn* conn, const char* sql) {
  PGresult* r = PQexec(conn, sql);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  // Copied before PQclear, since the message belongs to the result and goes with it.
  const std::string error = ok ? std::string() : PQresultErrorMessage(r);
  PQclear(r);
  if (!ok) throw std::runtime_error(error);
}

// Sent as one string without parameters, so PQexec runs it as a single transaction: a failing
// statement leaves none of it behind. The leading drop clears tables left by a run that ended
// early. Item ids run from 1 to 500, the range both workers ask for, and 1 + g % 50 gives each of
// the 50 owners ten items.
constexpr const char* kFixture = R"SQL(
drop table if exists public.bench_items, public.bench_owners;
create table public.bench_owners (id integer primary key, name text not null);
create table public.bench_items (
  id integer primary key, owner_id integer not null references public.bench_owners (id),
  title text not null, amount numeric, created_at timestamptz not null default now());
create index on public.bench_items (owner_id);
grant select on public.bench_owners, public.bench_items to anon;
create policy bench_owners_read on public.bench_owners for select to anon using (true);
create policy bench_items_read on public.bench_items for select to anon using (true);
insert into public.bench_owners select g, 'owner ' || g from generate_series(1, 50) g;
insert into public.bench_items select g, 1 + g % 50, 'item ' || g, g * 1.5 from generate_series(1, 500) g;
analyze public.bench_owners;
analyze public.bench_items;
)SQL";

struct Result {
  std::vector<double> latenciesMs;
  double seconds = 0;
  int failures = 0;
};

// Takes its own copy because it sorts. The index is rounded down, without interpolation: for 2000
// samples, p = 0.5 gives 999.5 and so index 999, and p = 0.99 gives 1979.01 and so index 1979. No
// samples give 0.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  return v[index];
}

// Runs one case on all threads. `makeWorker(t)` is called inside each thread and returns the
// callable that sends one request and says whether it succeeded, so clients and connections are
// not shared between threads. Setting up a worker counts towards `seconds` but not towards the
// latencies.
template <typename MakeWorker>
Result run(MakeWorker makeWorker) {
  Result result;
  // One vector per thread, sized beforehand, so the threads record without a lock; only the
  // failure count is shared and needs to be atomic.
  std::vector<std::vector<double>> perThread(kThreads);
  std::atomic<int> failures{0};
  const auto deadline = Clock::now() + kTimeLimit;
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      auto once = makeWorker(t);
      for (int i = 0; i < kRequestsPerThread && Clock::now() < deadline; ++i) {
        const auto begin = Clock::now();
        if (!once(i)) ++failures;
        // Failed requests are timed too, so they count in the percentiles and the throughput.
        perThread[t].push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    });
  }
  // The per-thread vectors may be read only after every thread has ended.
  for (auto& th : threads) th.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (auto& v : perThread) result.latenciesMs.insert(result.latenciesMs.end(), v.begin(), v.end());
  result.failures = failures;
  return result;
}

Result runHttp(const std::string& host, int port, const std::string& anonKey, const std::string& pathPrefix,
               bool byId) {
  return run([&](int) {
    auto client = std::make_shared<httplib::Client>(host, port);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    const httplib::Headers headers{{"apikey", anonKey}, {"Authorization", "Bearer " + anonKey}};
    // The returned callable holds the client through a shared pointer, so the same kept-alive
    // client serves all of a thread's requests.
    return [client, headers, pathPrefix, byId](int i) {
      // By id, i = 0 asks for id 1 and i = 499 for id 500, so a thread that finishes reads every
      // row once. Otherwise the path is sent unchanged.
      const std::string path = byId ? pathPrefix + std::to_string(1 + i % 500) : pathPrefix;
      auto res = client->Get(path.c_str(), headers);
      return res && res->status == 200 && !res->body.empty();
    };
  });
}

Result runLibpq(const std::string& uri, const char* sql, bool byId) {
  return run([&](int) {
    // PQfinish is the deleter: the connection closes when the thread's worker is destroyed.
    std::shared_ptr<PGconn> conn(connect(uri), PQfinish);
    return [conn, sql, byId](int i) {
      // Must stay a named variable: `values` points into it until PQexecParams returns.
      const std::string id = std::to_string(1 + i % 500);
      const char* values[1] = {id.c_str()};
      // With no parameter types given, the server infers them, here an integer from the comparison
      // with `id`. The final 0 asks for text results.
      PGresult* r = PQexecParams(conn.get(), sql, byId ? 1 : 0, nullptr, byId ? values : nullptr, nullptr, nullptr, 0);
      // Both statements aggregate into one JSON value, so exactly one row is right even for the
      // 500-item read.
      const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
      PQclear(r);
      return ok;
    };
  });
}

void row(const char* name, const Result& r) {
  std::printf("| %s | %zu | %d | %.3f | %.3f | %.0f |\n", name, r.latenciesMs.size(), r.failures,
              percentile(r.latenciesMs, 0.5), percentile(r.latenciesMs, 0.99),
              static_cast<double>(r.latenciesMs.size()) / r.seconds);
}

// Latencies are divided gateway by libpq, throughput the other way round, so in all three columns
// a value above 1 means the gateway is slower. For example, 2 ms against 0.5 ms gives 4.00, and
// 2000 req/s against 8000 req/s also gives 4.00. The 1e-9 floor avoids dividing by zero.
void ratio(const char* name, const Result& gateway, const Result& direct) {
  const double p50 = percentile(gateway.latenciesMs, 0.5) / std::max(1e-9, percentile(direct.latenciesMs, 0.5));
  const double p99 = percentile(gateway.latenciesMs, 0.99) / std::max(1e-9, percentile(direct.latenciesMs, 0.99));
  const double rps = (static_cast<double>(direct.latenciesMs.size()) / direct.seconds) /
                     std::max(1e-9, static_cast<double>(gateway.latenciesMs.size()) / gateway.seconds);
  std::printf("| %s | %.2f | %.2f | %.2f |\n", name, p50, p99, rps);
}

}  // namespace

int main() {
  try {
    const std::string url = env("KIVELO_BACKEND_URL");
    const std::string anonKey = env("KIVELO_BACKEND_ANON_KEY");
    const std::string pgUri = env("KIVELO_BACKEND_PG_URI");
    const std::string prefix = "http://127.0.0.1:";
    // Checked before the database is touched, so another host is refused before any table is
    // dropped or created.
    if (url.rfind(prefix, 0) != 0) throw std::runtime_error("the stand-in must be on 127.0.0.1");
    // Reads the leading digits and ignores what follows, such as a closing slash; with no digits
    // it throws, and the catch below reports it.
    const int port = std::stoi(url.substr(prefix.size()));

    PGconn* setup = connect(pgUri);
    execOrThrow(setup, kFixture);

    // The gateway's requests and, for libpq, the statements a hand-written client would send:
    // the same rows as JSON, as the anon role, without HTTP, JWT checks or the per-request
    // transaction set-up.
    const std::string one = "/rest/v1/bench_items?select=*&id=eq.";
    const std::string many = "/rest/v1/bench_items?select=*,owner:owner_id(*)&order=id";
    const char* oneSql = "select json_agg(t)::text from (select * from public.bench_items where id = $1) t";
    const char* manySql =
        "select json_agg(t)::text from (select i.*, (select row_to_json(o) from public.bench_owners o "
        "where o.id = i.owner_id) as owner from public.bench_items i order by i.id) t";

    // Warm up both paths (connections, catalog cache, plans).
    runHttp("127.0.0.1", port, anonKey, one, true);
    // The cases run one after the other, so they do not compete with each other for the server.
    const Result gatewayOne = runHttp("127.0.0.1", port, anonKey, one, true);
    const Result gatewayMany = runHttp("127.0.0.1", port, anonKey, many, false);
    const Result directOne = runLibpq(pgUri, oneSql, true);
    const Result directMany = runLibpq(pgUri, manySql, false);

    std::printf("%d client threads, %d requests each (time limit %llds), loopback, keep-alive.\n\n", kThreads,
                kRequestsPerThread, static_cast<long long>(kTimeLimit.count()));
    std::printf("| case | requests | failed | p50 ms | p99 ms | req/s |\n|---|---|---|---|---|---|\n");
    row("gateway: one row by id", gatewayOne);
    row("libpq: one row by id", directOne);
    row("gateway: 500 rows + embedded owner", gatewayMany);
    row("libpq: 500 rows + embedded owner", directMany);
    std::printf("\n| gateway / libpq | p50 | p99 | throughput (libpq / gateway) |\n|---|---|---|---|\n");
    ratio("one row by id", gatewayOne, directOne);
    ratio("500 rows + embedded owner", gatewayMany, directMany);

    execOrThrow(setup, "drop table if exists public.bench_items, public.bench_owners");
    PQfinish(setup);
    // A single failed request in a measured case makes the exit code 1, though the tables are
    // printed all the same. Failures in the warm-up are not counted.
    const bool failed = gatewayOne.failures + gatewayMany.failures + directOne.failures + directMany.failures > 0;
    return failed ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "devbackend_bench: %s\n", e.what());
    return 1;
  }
}
