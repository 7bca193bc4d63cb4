/*
 * Reads the tables, constraints and functions of the public schema from the PostgreSQL catalog and
 * hands them out as a shared, read-only snapshot. Three queries feed one load: columns create the
 * table entries, constraints add keys to those entries or to the foreign key list, and functions
 * arrive as one JSON object per row. The first request for a snapshot triggers the load and later
 * ones share its result until a refresh puts a new one in its place. One mutex guards the current
 * snapshot, while callers read their own copy of the pointer without it.
 */
#include "schema_cache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "db_pool.h"

#include <utility>

namespace kivelo {

namespace {

// Positive attnum values leave out system columns, and dropped columns stay in pg_attribute until
// filtered. The attgenerated test keeps the expression of a generated column from being reported
// as a default.
constexpr const char* kColumnsSql = R"SQL(
select c.relname, a.attname, format_type(a.atttypid, a.atttypmod),
  coalesce(pg_get_expr(d.adbin, d.adrelid), ''), a.attidentity::text
from pg_class c
join pg_namespace n on n.oid = c.relnamespace
join pg_attribute a on a.attrelid = c.oid
left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum and a.attgenerated = ''
where n.nspname = 'public' and c.relkind in ('r', 'v', 'm', 'p', 'f')
  and a.attnum > 0 and not a.attisdropped
order by c.relname, a.attnum)SQL";

// Ordering by ordinality keeps both column lists in constraint order, so the first local column
// pairs with the first referenced one. The left joins let primary and unique constraints through,
// which reference no table; foreign keys pass only when their target is in public too.
constexpr const char* kConstraintsSql = R"SQL(
select con.conname, con.contype, c.relname,
  (select json_agg(a.attname order by k.o) from unnest(con.conkey) with ordinality k(n, o)
     join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.n)::text,
  fc.relname,
  (select json_agg(a.attname order by k.o) from unnest(con.confkey) with ordinality k(n, o)
     join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.n)::text
from pg_constraint con
join pg_class c on c.oid = con.conrelid
join pg_namespace n on n.oid = c.relnamespace
left join pg_class fc on fc.oid = con.confrelid
left join pg_namespace fn on fn.oid = fc.relnamespace
where n.nspname = 'public' and con.contype in ('p', 'u', 'f')
  and (con.contype <> 'f' or fn.nspname = 'public')
order by con.conname)SQL";

// proallargtypes is null when a function has input arguments only, so the types then come from
// proargtypes, an oidvector split at its spaces. nullif turns an empty list into null, which gives
// no argument rows. Missing names become empty strings and missing modes become 'i'. The prokind
// filter leaves out procedures, aggregates and window functions.
constexpr const char* kFunctionsSql = R"SQL(
select json_build_object(
  'name', p.proname,
  'retset', p.proretset,
  'volatility', p.provolatile,
  'rettype', format_type(p.prorettype, null),
  'relcols', (select json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                              order by a.attnum)
              from pg_attribute a
              where t.typrelid <> 0 and a.attrelid = t.typrelid and a.attnum > 0 and not a.attisdropped),
  'args', (select json_agg(json_build_object('name', coalesce(p.proargnames[k.i], ''),
                                             'type', format_type(k.t, null),
                                             'mode', coalesce(p.proargmodes[k.i], 'i')) order by k.i)
           from unnest(coalesce(p.proallargtypes,
                                string_to_array(nullif(p.proargtypes::text, ''), ' ')::oid[]))
                with ordinality k(t, i)),
  'defaults', p.pronargdefaults)::text
from pg_proc p
join pg_namespace n on n.oid = p.pronamespace
join pg_type t on t.oid = p.prorettype
where n.nspname = 'public' and p.prokind = 'f')SQL";

// Text that does not parse as a JSON array gives an empty list, because Qt returns an empty array
// for it.
std::vector<std::string> jsonNames(const std::string& text) {
  std::vector<std::string> names;
  for (const auto& v : QJsonDocument::fromJson(QByteArray::fromStdString(text)).array()) {
    names.push_back(v.toString().toStdString());
  }
  return names;
}

}  // namespace

const ColumnInfo* TableInfo::column(const std::string& columnName) const {
  for (const auto& c : columns) {
    if (c.name == columnName) return &c;
  }
  return nullptr;
}

// Compares whole keys regardless of column order: with a unique key (a, b), the list b, a matches,
// but a alone or a, b, c does not. The loop takes each key by value so that sorting leaves the
// stored order intact.
bool TableInfo::isUnique(const std::vector<std::string>& cols) const {
  auto sorted = cols;
  std::sort(sorted.begin(), sorted.end());
  for (auto key : uniqueKeys) {
    std::sort(key.begin(), key.end());
    if (key == sorted) return true;
  }
  return false;
}

// An inout argument counts as input here and also as a result column in load(); pure out and table
// columns are skipped. Declaration order is kept.
std::vector<FunctionArg> FunctionInfo::inputs() const {
  std::vector<FunctionArg> result;
  for (const auto& a : args) {
    if (a.mode == 'i' || a.mode == 'b' || a.mode == 'v') result.push_back(a);
  }
  return result;
}

// The pointer refers into this snapshot's map, so the caller must hold the snapshot for as long as
// it uses the result.
const TableInfo* SchemaSnapshot::table(const std::string& name) const {
  const auto it = tables.find(name);
  return it == tables.end() ? nullptr : &it->second;
}

SchemaCache::SchemaCache(DbPool& pool, std::function<void()> afterFirstLoad)
    : _pool(pool), _afterFirstLoad(std::move(afterFirstLoad)) {}

// The lock is held through the load, so simultaneous first callers wait for one load instead of
// each starting their own. If load() throws, neither the snapshot nor the callback has been
// touched and the next call tries again.
std::shared_ptr<const SchemaSnapshot> SchemaCache::snapshot() {
  std::function<void()> afterLoad;
  std::shared_ptr<const SchemaSnapshot> snapshot;
  {
    std::lock_guard lock(_mutex);
    if (!_snapshot) {
      _snapshot = load();
      _loadedAt = std::chrono::steady_clock::now();
      // Taking the callback out under the lock leaves an empty one behind, so no second caller can
      // run it.
      afterLoad = std::exchange(_afterFirstLoad, {});
    }
    snapshot = _snapshot;
  }
  // The mutex is not recursive; running the callback after its release lets the callback ask for a
  // snapshot itself without deadlock.
  if (afterLoad) afterLoad();
  return snapshot;
}

// Requests still holding the previous snapshot keep it alive through their shared pointer. The
// member is assigned only after load() returns, so a load that throws leaves the old snapshot in
// use.
std::shared_ptr<const SchemaSnapshot> SchemaCache::refreshAfterMiss() {
  std::lock_guard lock(_mutex);
  // Misses are rare (a typo, or a table created after start-up); reloading on each keeps the
  // cache right without a notification channel.
  _snapshot = load();
  _loadedAt = std::chrono::steady_clock::now();
  return _snapshot;
}

std::shared_ptr<const SchemaSnapshot> SchemaCache::load() {
  auto snap = std::make_shared<SchemaSnapshot>();
  auto conn = _pool.acquire();

  const auto columns = conn->exec(kColumnsSql);
  for (int r = 0; r < columns.rows(); ++r) {
    // The first row of a table creates its entry and later rows append to it, in attnum order
    // thanks to the query's sorting.
    auto& table = snap->tables[columns.text(r, 0)];
    table.name = columns.text(r, 0);
    const std::string identity = columns.text(r, 4);
    table.columns.push_back({columns.text(r, 1), columns.text(r, 2), columns.text(r, 3),
                             identity.empty() ? '\0' : identity[0]});
  }

  const auto constraints = conn->exec(kConstraintsSql);
  for (int r = 0; r < constraints.rows(); ++r) {
    const std::string kind = constraints.text(r, 1);
    const std::string tableName = constraints.text(r, 2);
    auto from = jsonNames(constraints.text(r, 3));
    if (kind == "f") {
      snap->foreignKeys.push_back({constraints.text(r, 0), tableName, std::move(from), constraints.text(r, 4),
                                   jsonNames(constraints.text(r, 5))});
      continue;
    }
    auto& table = snap->tables[tableName];
    // The primary key is copied before the list is moved into uniqueKeys, since the move leaves it
    // unspecified.
    if (kind == "p") table.primaryKey = from;
    table.uniqueKeys.push_back(std::move(from));
  }

  const auto functions = conn->exec(kFunctionsSql);
  for (int r = 0; r < functions.rows(); ++r) {
    const auto o = QJsonDocument::fromJson(QByteArray::fromStdString(functions.text(r, 0))).object();
    FunctionInfo fn;
    fn.name = o.value("name").toString().toStdString();
    fn.returnsSet = o.value("retset").toBool();
    fn.returnType = o.value("rettype").toString().toStdString();
    fn.returnsVoid = fn.returnType == "void";
    fn.defaults = o.value("defaults").toInt();
    fn.readOnly = o.value("volatility").toString() != "v";
    for (const auto& a : o.value("args").toArray()) {
      const auto arg = a.toObject();
      const auto mode = arg.value("mode").toString().toStdString();
      fn.args.push_back({arg.value("name").toString().toStdString(),
                         arg.value("type").toString().toStdString(), mode.empty() ? 'i' : mode[0]});
    }
    for (const auto& c : o.value("relcols").toArray()) {
      const auto col = c.toObject();
      fn.resultColumns.push_back(
          {col.value("name").toString().toStdString(), col.value("type").toString().toStdString(), {}, '\0'});
    }
    // A composite return type has already supplied its columns; otherwise they are taken from the
    // output arguments. A function with out x integer, out y text gets two columns, while one
    // returning plain integer has none and counts as scalar.
    if (fn.resultColumns.empty()) {
      for (const auto& a : fn.args) {
        if (a.mode == 't' || a.mode == 'o' || a.mode == 'b') fn.resultColumns.push_back({a.name, a.type, {}, '\0'});
      }
      // One OUT parameter makes a scalar result, as in PostgreSQL itself; a table of one column
      // stays a table, its rows objects.
      const bool table = std::any_of(fn.args.begin(), fn.args.end(), [](const FunctionArg& a) { return a.mode == 't'; });
      // A single out x integer has return type integer, so its one column is cleared; returns
      // table (x integer) has mode 't' and keeps it.
      if (fn.resultColumns.size() == 1 && fn.returnType != "record" && !table) fn.resultColumns.clear();
    }
    // The multimap keeps overloads side by side under the same name.
    snap->functions.emplace(fn.name, std::move(fn));
  }
  return snap;
}

}  // namespace kivelo
