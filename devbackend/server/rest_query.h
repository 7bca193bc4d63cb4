#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivelo {

// One entry of `select=`: `*`, a column (`alias:column`) or an embedded resource
// (`alias:name!hint!inner(children)`).
struct SelectItem {
  enum class Kind { Star, Column, Embed };
  Kind kind = Kind::Column;
  std::string alias;                 // output key; empty = name
  std::string name;                  // column, table, foreign-key column or constraint
  std::vector<std::string> hints;    // `!hint` parts other than inner/left
  bool inner = false;                // `!inner`: the parent row needs a matching embedded row
  std::vector<SelectItem> children;  // the embedded resource's own select

  const std::string& key() const { return alias.empty() ? name : alias; }
};

// A filter (`column=op.value`) or a logic tree (`or=(...)`, `and=(...)`), possibly negated.
struct Condition {
  enum class Kind { Leaf, And, Or };
  Kind kind = Kind::Leaf;
  bool negate = false;
  std::string column;
  std::string op;                 // eq neq gt gte lt lte like ilike match imatch is in cs cd ov
  std::string value;              // raw operand (unquoted inside logic trees)
  std::vector<std::string> list;  // operands of `in`
  std::vector<Condition> children;
};

struct OrderTerm {
  std::string relation;  // `relation(column)`: a column of a to-one embedded resource
  std::string column;
  bool descending = false;
  std::optional<bool> nullsFirst;
};

// Filters, order and paging of one resource: the root ("") or an embedded one ("alias.child").
struct ResourceOptions {
  std::vector<Condition> filters;
  std::vector<OrderTerm> order;
  std::optional<long long> limit;
  std::optional<long long> offset;
};

struct RestQuery {
  std::vector<SelectItem> select;  // empty = `*`
  std::map<std::string, ResourceOptions> resources;
  std::vector<std::string> onConflict;
  std::vector<std::string> columns;  // `columns=` of inserts
};

}  // namespace kivelo
