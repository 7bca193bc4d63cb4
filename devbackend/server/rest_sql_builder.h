#pragma once

#include <set>
#include <string>
#include <vector>

#include "db_connection.h"
#include "rest_query.h"
#include "schema_cache.h"

namespace kivelo {

// Turns a parsed REST query into one SQL statement that returns JSON. Every identifier is looked
// up in the catalog snapshot and quoted; every value becomes a bound parameter. Unknown names and
// impossible requests throw ApiError.
class RestSqlBuilder {
 public:
  RestSqlBuilder(const SchemaSnapshot& schema, const RestQuery& query);

  static std::string ident(const std::string& name);
  std::string bind(const std::string& value);
  const DbConnection::Params& params() const { return _params; }

  // SELECT ... from `source`, a table name or a CTE, aliased t0: with `countTotal` one row of
  // (total count, page row count, JSON array), without it one row per result row holding that
  // row's JSON text. `rangeOffset`/`rangeLimit` come from the Range header.
  std::string readStatement(const TableInfo& table, const std::string& source, bool countTotal,
                            std::optional<long long> rangeOffset, std::optional<long long> rangeLimit);
  // The same shape over rows written by `dml` (which must end in `returning "t0".*`).
  std::string writeStatement(const TableInfo& table, const std::string& dml);

  // INSERT of a JSON array bound as one parameter; `columns` already checked. With
  // `missingDefault`, a column an object has no key for gets its default instead of null.
  std::string insertDml(const TableInfo& table, const std::vector<std::string>& columns,
                        const std::string& bodyParam, const std::string& resolution, bool returning,
                        bool missingDefault = false);
  std::string updateDml(const TableInfo& table, const std::vector<std::string>& columns,
                        const std::string& bodyParam, bool returning);
  std::string deleteDml(const TableInfo& table, bool returning);

  // FROM-clause source calling `fn` with the named arguments in `argNames` read from a JSON
  // object bound as `bodyParam`.
  std::string functionCall(const FunctionInfo& fn, const std::vector<std::string>& argNames,
                           const std::string& bodyParam);
  // The statement giving the JSON text ("null" for none) of one call of `fn`, a function returning
  // one value (not a set), with the arguments as in functionCall. The call is made in the select
  // list: called in the FROM clause, a value of tens of megabytes (a month of a busy calendar) is
  // first stored in the call's row set and copied again on the way out.
  std::string scalarCallStatement(const FunctionInfo& fn, const std::vector<std::string>& argNames,
                                  const std::string& bodyParam);

 private:
  struct FunctionCallParts {
    std::string call;                      // public.f(a => "_args".a, ...)
    std::vector<std::string> definitions;  // the arguments' record columns: a type, ...
  };
  FunctionCallParts functionCallParts(const FunctionInfo& fn, const std::vector<std::string>& argNames);

  struct Relationship {
    const TableInfo* target = nullptr;
    const ForeignKey* fk = nullptr;  // many-to-many: the junction's key to the parent
    bool parentHoldsKey = false;
    bool toOne = false;
    const TableInfo* junction = nullptr;         // many-to-many only
    const ForeignKey* junctionTarget = nullptr;  // the junction's key to the target
  };

  Relationship resolve(const TableInfo& parent, const SelectItem& item) const;
  void addJunctions(const TableInfo& parent, const SelectItem& item, std::vector<Relationship>& candidates) const;
  const ColumnInfo& column(const TableInfo& table, const std::string& name) const;
  std::string valueOrDefault(const TableInfo& table, const std::string& name);
  std::string selectList(const TableInfo& table, const std::string& alias,
                         const std::vector<SelectItem>& items, const std::string& path);
  std::string whereClause(const TableInfo& table, const std::string& alias,
                          const std::vector<SelectItem>& items, const std::string& path);
  std::string condition(const TableInfo& table, const std::string& alias, const Condition& c);
  std::string orderClause(const TableInfo& table, const std::string& alias, const std::vector<SelectItem>& items,
                          const std::string& path);
  std::string embeddedColumn(const TableInfo& table, const std::string& alias,
                             const std::vector<SelectItem>& items, const OrderTerm& term);
  std::string pagingClause(std::optional<long long> limit, std::optional<long long> offset);
  std::string joinCondition(const Relationship& rel, const std::string& parentAlias,
                            const std::string& childAlias) const;
  std::string embedded(const TableInfo& parent, const std::string& parentAlias, const SelectItem& item,
                       const std::string& path, bool existsOnly);
  void collectPaths(const std::vector<SelectItem>& items, const std::string& prefix,
                    std::set<std::string>& out) const;
  std::string newAlias();

  const SchemaSnapshot& _schema;
  const RestQuery& _query;
  DbConnection::Params _params;
  int _aliasCounter = 0;
};

}  // namespace kivelo
