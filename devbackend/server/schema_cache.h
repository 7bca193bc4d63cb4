#pragma once

#include <chrono>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kivelo {

class DbPool;

struct ColumnInfo {
  std::string name;
  std::string type;  // format_type() of the column, e.g. "timestamp with time zone"
  std::string defaultExpression;  // as the catalog holds it; empty = none
  char identity = '\0';           // 'a' always, 'd' by default, '\0' no identity column
};

struct ForeignKey {
  std::string name;  // constraint name
  std::string fromTable;
  std::vector<std::string> fromColumns;
  std::string toTable;
  std::vector<std::string> toColumns;
};

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  std::vector<std::string> primaryKey;
  std::vector<std::vector<std::string>> uniqueKeys;  // primary key included

  const ColumnInfo* column(const std::string& name) const;
  bool isUnique(const std::vector<std::string>& columns) const;
};

struct FunctionArg {
  std::string name;
  std::string type;
  char mode = 'i';  // i in, o out, b inout, v variadic, t table column
};

struct FunctionInfo {
  std::string name;
  std::vector<FunctionArg> args;
  int defaults = 0;  // trailing input arguments with a default
  bool returnsSet = false;
  std::string returnType;
  bool returnsVoid = false;
  bool readOnly = false;  // stable or immutable: may be called with GET
  std::vector<ColumnInfo> resultColumns;  // empty when the function returns a scalar

  std::vector<FunctionArg> inputs() const;
};

// The exposed schema (`public`) as the catalog describes it: every identifier a request names is
// looked up here before it reaches SQL.
struct SchemaSnapshot {
  std::map<std::string, TableInfo> tables;
  std::vector<ForeignKey> foreignKeys;
  std::multimap<std::string, FunctionInfo> functions;

  const TableInfo* table(const std::string& name) const;
};

class SchemaCache {
 public:
  // `afterFirstLoad` runs once, after the first load and outside the cache's lock, in the request
  // that loaded it: the first request comes once the SQL is in place.
  explicit SchemaCache(DbPool& pool, std::function<void()> afterFirstLoad = {});

  std::shared_ptr<const SchemaSnapshot> snapshot();  // loads on first use
  // Reloads after a miss (a table or function created after start-up).
  std::shared_ptr<const SchemaSnapshot> refreshAfterMiss();

 private:
  std::shared_ptr<const SchemaSnapshot> load();

  DbPool& _pool;
  std::function<void()> _afterFirstLoad;
  std::mutex _mutex;
  std::shared_ptr<const SchemaSnapshot> _snapshot;
  std::chrono::steady_clock::time_point _loadedAt;
};

}  // namespace kivelo
