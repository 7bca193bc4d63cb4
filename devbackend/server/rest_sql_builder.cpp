/*
 * Builds PostgreSQL text for REST reads, writes and function calls, collecting bound values as
 * numbered parameters along the way. The select tree drives a mutual recursion: selectList and
 * whereClause call embedded for a related table, and embedded calls both again with the child's
 * alias and a dotted path, the key under which that level's filters, order and paging are looked
 * up. The insert, update and delete builders yield a bare statement that writeStatement can wrap
 * to shape the returned rows. The parameter list and alias counter are shared by these calls and
 * keep growing, so the pieces of one statement must come from one builder.
 */
#include "rest_sql_builder.h"

#include <algorithm>

#include "api_error.h"

namespace kivelo {

namespace {

// An empty select list means all columns. The static vector lets the function return a reference
// that outlives the call, which the range loop in selectList depends on.
const std::vector<SelectItem>& selectOrStar(const std::vector<SelectItem>& items) {
  static const std::vector<SelectItem> star{SelectItem{SelectItem::Kind::Star, {}, {}, {}, false, {}}};
  return items.empty() ? star : items;
}

// Paths name a level of the select tree: the root is the empty string, `author` at the root is
// "author", and `team` below it is "author.team". collectPaths and the SQL builders must form them
// the same way, or the lookups in `_query.resources` would miss.
std::string childPath(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

std::string joinWith(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : separator) + p;
  return out;
}

// An empty result means the operator is not a plain infix one; condition then tries the forms that
// need a cast, a keyword or a list.
std::string binaryOperator(const std::string& op) {
  if (op == "eq") return "=";
  if (op == "neq") return "<>";
  if (op == "gt") return ">";
  if (op == "gte") return ">=";
  if (op == "lt") return "<";
  if (op == "lte") return "<=";
  if (op == "cs") return "@>";
  if (op == "cd") return "<@";
  if (op == "ov") return "&&";
  return {};
}

}  // namespace

RestSqlBuilder::RestSqlBuilder(const SchemaSnapshot& schema, const RestQuery& query)
    : _schema(schema), _query(query) {}

// Quotes a name so that PostgreSQL keeps its case and accepts reserved words. An inner quote is
// doubled: a"b becomes "a""b". Empty names are refused because PostgreSQL has no zero-length
// quoted identifier, and a zero byte cannot occur in its statement text.
std::string RestSqlBuilder::ident(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) {
    throw ApiError(400, "PGRST100", "Invalid identifier");
  }
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Stores the value and returns its placeholder. Numbering starts at 1 because the size is read
// after the append: the first value is `$1`, the second `$2`. As each placeholder carries its own
// number, fragments may be built in one order and placed in the text in another, and one fragment
// may be used twice.
std::string RestSqlBuilder::bind(const std::string& value) {
  if (value.find('\0') != std::string::npos) {
    throw ApiError(400, "22021", "invalid byte sequence for encoding \"UTF8\": 0x00");
  }
  _params.emplace_back(value);
  return "$" + std::to_string(_params.size());
}

// The counter is raised before use, so the first alias is t1 and t0 stays free for the root row,
// which the statement builders name themselves.
std::string RestSqlBuilder::newAlias() {
  return "t" + std::to_string(++_aliasCounter);
}

// Doubles as a check: many callers drop the result and call it just for the exception, so that an
// unknown column gives a clear 400 before any SQL is run.
const ColumnInfo& RestSqlBuilder::column(const TableInfo& table, const std::string& name) const {
  if (const auto* c = table.column(name)) return *c;
  const std::string owner = table.name.empty() ? std::string("result") : table.name;
  throw ApiError(400, "42703", "column " + owner + "." + name + " does not exist");
}

// Finds the one foreign key path that links the parent to the embedded item. Direct keys are tried
// in both directions, then junction tables are added, and anything but exactly one candidate is an
// error. The result holds pointers into `_schema`, so it is valid only as long as the snapshot is.
RestSqlBuilder::Relationship RestSqlBuilder::resolve(const TableInfo& parent, const SelectItem& item) const {
  std::vector<Relationship> candidates;
  // Every hint has to match, and an item without hints accepts any key. A table hint is compared
  // with the far side of the key: the referenced table when the parent holds the key, else the
  // table that holds it.
  auto hintMatches = [&](const ForeignKey& fk, bool parentHoldsKey) {
    for (const auto& hint : item.hints) {
      const auto& ownColumns = fk.fromColumns;
      const bool byName = hint == fk.name;
      const bool byColumn = ownColumns.size() == 1 && ownColumns[0] == hint;
      const bool byTable = hint == (parentHoldsKey ? fk.toTable : fk.fromTable);
      if (!byName && !byColumn && !byTable) return false;
    }
    return true;
  };
  // The item's name may also be a key column or a constraint, so a name that is no table is not
  // yet an error here.
  const bool nameIsTable = _schema.table(item.name) != nullptr;
  for (const auto& fk : _schema.foreignKeys) {
    // Many-to-one: the parent holds the key. Reached by the target table's name, by the key
    // column (`avatar:avatar_id(*)`) or by the constraint's name.
    if (fk.fromTable == parent.name) {
      const bool byTable = nameIsTable && fk.toTable == item.name;
      const bool byColumn = fk.fromColumns.size() == 1 && fk.fromColumns[0] == item.name;
      const bool byConstraint = fk.name == item.name;
      if ((byTable || byColumn || byConstraint) && hintMatches(fk, true)) {
        const auto* target = _schema.table(fk.toTable);
        if (target != nullptr) candidates.push_back({target, &fk, true, true});
      }
    }
    // One-to-many (one-to-one when the child's key columns are unique): the child holds the key.
    if (fk.toTable == parent.name && nameIsTable && fk.fromTable == item.name && hintMatches(fk, false)) {
      // A key from a table to itself, embedded by the table's name, passes both this test and the
      // one above and so gives two candidates. Embedding it by the name of its key column selects
      // the many-to-one direction.
      const auto* target = _schema.table(fk.fromTable);
      if (target != nullptr) candidates.push_back({target, &fk, false, target->isUnique(fk.fromColumns)});
    }
  }
  addJunctions(parent, item, candidates);
  if (candidates.empty()) {
    throw ApiError(400, "PGRST200",
                   "Could not find a relationship between '" + parent.name + "' and '" + item.name +
                       "' in the schema cache",
                   std::nullopt, "Check the embedded resource's name and hints (table!constraint).");
  }
  // More than one path is reported instead of picking one, since each could return different rows.
  // The details list junction or constraint names, which are accepted as hints.
  if (candidates.size() > 1) {
    std::string details;
    for (const auto& c : candidates) {
      details += (details.empty() ? "" : ", ") + (c.junction != nullptr ? c.junction->name : c.fk->name);
    }
    throw ApiError(300, "PGRST201",
                   "Could not embed because more than one relationship was found for '" + parent.name +
                       "' and '" + item.name + "'",
                   details, "Try changing '" + item.name + "' to one of: " + details);
  }
  return candidates.front();
}

// Many-to-many: a third table whose keys to the parent and to the target are both part of one of
// its unique keys (its primary key, as a rule) links them. Hints may name that table or its keys.
void RestSqlBuilder::addJunctions(const TableInfo& parent, const SelectItem& item,
                                  std::vector<Relationship>& candidates) const {
  const TableInfo* target = _schema.table(item.name);
  if (target == nullptr) return;
  // True when each column of `part` occurs in `whole`, in any order.
  auto within = [](const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    return std::all_of(part.begin(), part.end(), [&](const std::string& c) {
      return std::find(whole.begin(), whole.end(), c) != whole.end();
    });
  };
  for (const auto& toParent : _schema.foreignKeys) {
    // A key from the parent to itself is skipped, as the parent cannot serve as its own junction;
    // the target is ruled out as junction two lines on.
    if (toParent.toTable != parent.name || toParent.fromTable == parent.name) continue;
    const TableInfo* junction = _schema.table(toParent.fromTable);
    if (junction == nullptr || junction == target) continue;
    for (const auto& toTarget : _schema.foreignKeys) {
      if (&toTarget == &toParent || toTarget.fromTable != junction->name || toTarget.toTable != target->name) continue;
      // Both keys must fit inside the same unique key. A table with primary key (post_id, tag_id)
      // links posts and tags; one with only a primary key on id does not, even if it has both
      // columns.
      const bool keyed = std::any_of(junction->uniqueKeys.begin(), junction->uniqueKeys.end(), [&](const auto& key) {
        return within(toParent.fromColumns, key) && within(toTarget.fromColumns, key);
      });
      const bool hinted = std::all_of(item.hints.begin(), item.hints.end(), [&](const std::string& hint) {
        return hint == junction->name || hint == toParent.name || hint == toTarget.name;
      });
      // In a junction candidate `fk` is the key from the junction to the parent and
      // `junctionTarget` the one from the junction to the target. joinCondition relies on these
      // roles.
      if (keyed && hinted) candidates.push_back({target, &toParent, false, false, junction, &toTarget});
    }
  }
}

// Gives the condition that ties child rows to the current parent row. Columns are paired by index,
// so a composite key yields one equality per pair, joined with `and`.
std::string RestSqlBuilder::joinCondition(const Relationship& rel, const std::string& parentAlias,
                                          const std::string& childAlias) const {
  if (rel.junction != nullptr) {
    // The junction alias derives from the child's, which is unique in the statement.
    const std::string link = childAlias + "_j";
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < rel.fk->fromColumns.size(); ++i) {
      parts.push_back(ident(link) + "." + ident(rel.fk->fromColumns[i]) + " = " + ident(parentAlias) + "." +
                      ident(rel.fk->toColumns[i]));
    }
    for (std::size_t i = 0; i < rel.junctionTarget->fromColumns.size(); ++i) {
      parts.push_back(ident(link) + "." + ident(rel.junctionTarget->fromColumns[i]) + " = " + ident(childAlias) +
                      "." + ident(rel.junctionTarget->toColumns[i]));
    }
    // Using `exists` instead of a join keeps each target row single, even where the junction's
    // unique key has further columns and several of its rows link the same pair.
    return "exists (select 1 from public." + ident(rel.junction->name) + " as " + ident(link) + " where " +
           joinWith(parts, " and ") + ")";
  }
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < rel.fk->fromColumns.size(); ++i) {
    const std::string& from = rel.fk->fromColumns[i];
    const std::string& to = rel.fk->toColumns[i];
    // The side that holds the key decides which alias gets which column. With posts.author_id
    // referring to users.id, embedding users in posts gives "t1"."id" = "t0"."author_id", and
    // embedding posts in users gives "t1"."author_id" = "t0"."id".
    if (rel.parentHoldsKey) {
      parts.push_back(ident(childAlias) + "." + ident(to) + " = " + ident(parentAlias) + "." + ident(from));
    } else {
      parts.push_back(ident(childAlias) + "." + ident(from) + " = " + ident(parentAlias) + "." + ident(to));
    }
  }
  return joinWith(parts, " and ");
}

// Builds a correlated subquery for one embedded resource. An inner embed passes through here
// twice, from whereClause with `existsOnly` to drop parents without a match and from selectList to
// produce the value; each pass takes its own alias and binds its filters anew.
std::string RestSqlBuilder::embedded(const TableInfo& parent, const std::string& parentAlias,
                                     const SelectItem& item, const std::string& path, bool existsOnly) {
  const Relationship rel = resolve(parent, item);
  const std::string alias = newAlias();
  const std::string from = " from public." + ident(rel.target->name) + " as " + ident(alias);
  std::string where = joinCondition(rel, parentAlias, alias);
  const std::string filters = whereClause(*rel.target, alias, item.children, path);
  if (!filters.empty()) where += " and " + filters;
  // An existence test needs no columns, so it returns before selectList would bind parameters and
  // use up aliases for a value nobody reads.
  if (existsOnly) return "exists (select 1" + from + " where " + where + ")";

  const std::string list = selectList(*rel.target, alias, item.children, path);
  const std::string rowAlias = "_" + alias;
  // A to-one embed is a single object, or SQL null when no row matches. The `limit 1` keeps the
  // scalar subquery from failing on a second row.
  if (rel.toOne) {
    return "(select row_to_json(" + ident(rowAlias) + ") from (select " + list + from + " where " + where +
           " limit 1) as " + ident(rowAlias) + ")";
  }
  const auto it = _query.resources.find(path);
  const std::string paging =
      it == _query.resources.end() ? std::string() : pagingClause(it->second.limit, it->second.offset);
  // Order and paging sit in the inner select, so they apply to the rows before they are
  // aggregated; outside, they would act on the single aggregated row. json_agg over no rows is
  // null, hence the coalesce to an empty array.
  return "(select coalesce(json_agg(" + ident(rowAlias) + "), '[]'::json) from (select " + list + from +
         " where " + where + orderClause(*rel.target, alias, item.children, path) + paging + ") as " + ident(rowAlias) + ")";
}

std::string RestSqlBuilder::selectList(const TableInfo& table, const std::string& alias,
                                       const std::vector<SelectItem>& items, const std::string& path) {
  std::vector<std::string> parts;
  // The select list is replaced by a star only when it is empty; a list made up of embeds alone
  // returns no columns of the table itself.
  for (const auto& item : selectOrStar(items)) {
    switch (item.kind) {
      case SelectItem::Kind::Star:
        parts.push_back(ident(alias) + ".*");
        break;
      case SelectItem::Kind::Column:
        column(table, item.name);
        parts.push_back(ident(alias) + "." + ident(item.name) + " as " + ident(item.key()));
        break;
      case SelectItem::Kind::Embed:
        parts.push_back(embedded(table, alias, item, childPath(path, item.key()), false) + " as " +
                        ident(item.key()));
        break;
    }
  }
  return joinWith(parts, ", ");
}

// Turns one filter tree into a boolean expression, recursing through groups and binding values at
// the leaves.
std::string RestSqlBuilder::condition(const TableInfo& table, const std::string& alias, const Condition& c) {
  std::string sql;
  if (c.kind != Condition::Kind::Leaf) {
    std::vector<std::string> parts;
    for (const auto& child : c.children) parts.push_back(condition(table, alias, child));
    // The parentheses keep a group whole when whereClause joins it to others: without them, `a or
    // b and c` would be read as `a or (b and c)`.
    sql = "(" + joinWith(parts, c.kind == Condition::Kind::Or ? " or " : " and ") + ")";
  } else {
    column(table, c.column);
    const std::string col = ident(alias) + "." + ident(c.column);
    if (const auto op = binaryOperator(c.op); !op.empty()) {
      sql = col + " " + op + " " + bind(c.value);
    } else if (c.op == "like" || c.op == "ilike") {
      // The cast to text lets patterns work on columns of other types, such as numbers or dates,
      // which have no `like` operator. The regular expression branch below casts for the same
      // reason.
      sql = col + "::text " + (c.op == "like" ? "like " : "ilike ") + bind(c.value);
    } else if (c.op == "match" || c.op == "imatch") {
      sql = col + "::text " + (c.op == "match" ? "~ " : "~* ") + bind(c.value);
    } else if (c.op == "is") {
      // SQL's `is` takes a keyword where a placeholder is not allowed, so the value becomes part
      // of the statement text and the parser's check is a precondition of this branch.
      const std::string keyword = c.value == "not_null" ? "not null" : c.value;  // checked by the parser
      sql = col + " is " + keyword;
    } else if (c.op == "in") {
      // `in ()` is a syntax error in PostgreSQL, so an empty list becomes the constant it stands
      // for: nothing matches, and when negated everything does.
      if (c.list.empty()) {
        sql = "false";
      } else {
        std::vector<std::string> values;
        for (const auto& v : c.list) values.push_back(bind(v));
        sql = col + " in (" + joinWith(values, ", ") + ")";
      }
    } else {
      throw ApiError(400, "PGRST100", "unknown operator " + c.op);
    }
  }
  // `not` binds looser than comparisons but tighter than `and`, so it covers the whole leaf
  // without parentheses. On a null column both a comparison and its negation are null, so the row
  // is left out either way.
  return c.negate ? "not " + sql : sql;
}

// Combines the filters stored for this path with an existence test for each inner embed of this
// level. The result has no `where` keyword and is empty when nothing applies, which callers test
// before adding it.
std::string RestSqlBuilder::whereClause(const TableInfo& table, const std::string& alias,
                                        const std::vector<SelectItem>& items, const std::string& path) {
  std::vector<std::string> parts;
  const auto it = _query.resources.find(path);
  if (it != _query.resources.end()) {
    for (const auto& c : it->second.filters) parts.push_back(condition(table, alias, c));
  }
  for (const auto& item : items) {
    if (item.kind == SelectItem::Kind::Embed && item.inner) {
      parts.push_back(embedded(table, alias, item, childPath(path, item.key()), true));
    }
  }
  return joinWith(parts, " and ");
}

std::string RestSqlBuilder::orderClause(const TableInfo& table, const std::string& alias,
                                        const std::vector<SelectItem>& items, const std::string& path) {
  const auto it = _query.resources.find(path);
  if (it == _query.resources.end() || it->second.order.empty()) return {};
  std::vector<std::string> parts;
  for (const auto& term : it->second.order) {
    std::string part;
    if (term.relation.empty()) {
      column(table, term.column);
      part = ident(alias) + "." + ident(term.column);
    } else {
      part = embeddedColumn(table, alias, items, term);
    }
    part += term.descending ? " desc" : " asc";
    // The option has three states: when unset, PostgreSQL's default holds, which is nulls last for
    // ascending and nulls first for descending order.
    if (term.nullsFirst) part += *term.nullsFirst ? " nulls first" : " nulls last";
    parts.push_back(part);
  }
  return " order by " + joinWith(parts, ", ");
}

// `relation(column)` in an order: the column of the row a to-one embedded resource of this level
// names (null without one). Ordering by a to-many resource has no single value to sort by.
std::string RestSqlBuilder::embeddedColumn(const TableInfo& table, const std::string& alias,
                                           const std::vector<SelectItem>& items, const OrderTerm& term) {
  const SelectItem* embed = nullptr;
  // The match is on the item's key, the name the embed has in the output, because that is how the
  // request refers to it.
  for (const auto& item : items) {
    if (item.kind == SelectItem::Kind::Embed && item.key() == term.relation) embed = &item;
  }
  if (embed == nullptr) {
    throw ApiError(400, "PGRST108", "'" + term.relation + "' is not an embedded resource in this request",
                   std::nullopt, "Add '" + term.relation + "' to the 'select' parameter.");
  }
  const Relationship rel = resolve(table, *embed);
  if (!rel.toOne) {
    throw ApiError(400, "PGRST118", "A related order on '" + term.relation + "' is not possible",
                   "'" + table.name + "' and '" + rel.target->name + "' do not form a many-to-one or one-to-one "
                   "relationship");
  }
  column(*rel.target, term.column);
  // The subquery gets an alias of its own and does not reuse the embed's, since that alias is
  // visible only inside the embed's own subquery.
  const std::string child = newAlias();
  return "(select " + ident(child) + "." + ident(term.column) + " from public." + ident(rel.target->name) +
         " as " + ident(child) + " where " + joinCondition(rel, alias, child) + ")";
}

// Values are bound as text and cast to bigint in the statement. A limit of 0 is kept, as it
// validly asks for no rows, while an offset of 0 changes nothing and is left out.
std::string RestSqlBuilder::pagingClause(std::optional<long long> limit, std::optional<long long> offset) {
  std::string sql;
  if (limit) sql += " limit " + bind(std::to_string(*limit)) + "::bigint";
  if (offset && *offset > 0) sql += " offset " + bind(std::to_string(*offset)) + "::bigint";
  return sql;
}

void RestSqlBuilder::collectPaths(const std::vector<SelectItem>& items, const std::string& prefix,
                                  std::set<std::string>& out) const {
  for (const auto& item : items) {
    if (item.kind != SelectItem::Kind::Embed) continue;
    const std::string path = childPath(prefix, item.key());
    out.insert(path);
    collectPaths(item.children, path, out);
  }
}

std::string RestSqlBuilder::readStatement(const TableInfo& table, const std::string& source, bool countTotal,
                                          std::optional<long long> rangeOffset,
                                          std::optional<long long> rangeLimit) {
  // The root's empty path is put in first so that top-level filters pass the check below. Options
  // for an embed that is not selected are refused, because no later step would look them up and
  // they would be ignored silently.
  std::set<std::string> paths{""};
  collectPaths(_query.select, "", paths);
  for (const auto& [path, options] : _query.resources) {
    if (paths.count(path) == 0) {
      throw ApiError(400, "PGRST108", "'" + path + "' is not an embedded resource in this request",
                     std::nullopt, "Add '" + path + "' to the 'select' parameter.");
    }
  }
  // Built once and used for both the rows and the total. Repeating the text is fine, as the
  // repeated placeholders refer to the same parameters.
  const std::string where = whereClause(table, "t0", _query.select, "");
  const std::string whereSql = where.empty() ? std::string() : " where " + where;
  const std::string list = selectList(table, "t0", _query.select, "");
  std::optional<long long> limit = rangeLimit;
  std::optional<long long> offset = rangeOffset;
  if (const auto it = _query.resources.find(""); it != _query.resources.end()) {
    // The smaller limit wins, while an offset in the query replaces the range's. A range of offset
    // 0, limit 100 with a query limit of 20 and offset 40 reads 20 rows from row 40.
    if (it->second.limit) limit = limit ? std::min(*limit, *it->second.limit) : *it->second.limit;
    if (it->second.offset) offset = *it->second.offset;
  }
  const std::string rows = "(select " + list + " from " + source + " as \"t0\"" + whereSql +
                           orderClause(table, "t0", _query.select, "") + pagingClause(limit, offset) +
                           ") as \"_r\"";
  if (!countTotal) {
    // Each row's JSON text on its own, joined into the array by the caller: aggregating thousands
    // of rows into one value in the database (json_agg) costs about a third of a large read.
    return "select pg_catalog.to_json(\"_r\")::text from " + rows;
  }
  // Returns one row of three texts: the total with filters but without paging, the number of rows
  // on this page, and the page as a JSON array. `source` occurs twice in this form, so it is
  // evaluated for the count as well.
  return "select (select pg_catalog.count(*) from " + source + " as \"t0\"" + whereSql +
         ")::text, pg_catalog.count(*)::text, coalesce(json_agg(\"_r\"), '[]'::json)::text from " + rows;
}

// `dml` needs a `returning` clause, because the outer select reads its rows from "_src". It cannot
// read them from the table: in PostgreSQL both parts of such a statement see the table as it was
// before the write. The leading null stands in for the total and keeps the three columns of a
// counted read.
std::string RestSqlBuilder::writeStatement(const TableInfo& table, const std::string& dml) {
  std::set<std::string> paths{""};
  collectPaths(_query.select, "", paths);
  const std::string list = selectList(table, "t0", _query.select, "");
  return "with \"_src\" as (" + dml +
         ") select null::text, pg_catalog.count(*)::text, coalesce(json_agg(\"_r\"), '[]'::json)::text from "
         "(select " +
         list + " from \"_src\" as \"t0\"" + orderClause(table, "t0", _query.select, "") + ") as \"_r\"";
}

// The value of column `name` for one payload object "_e"."_j" read as row "_r": the object's own
// value when it has the key (null included), else what the column would get without it. The
// default's text comes from the catalog, never from the request.
std::string RestSqlBuilder::valueOrDefault(const TableInfo& table, const std::string& name) {
  const ColumnInfo& info = column(table, name);
  std::string fallback = "null";
  if (info.identity == 'd') {
    // pg_get_serial_sequence parses its first argument as an identifier, so the table name is
    // quoted inside the value, but takes the column name literally, so that is passed plain. Being
    // in the `else` branch, nextval uses up a number only for objects that lack the key.
    fallback = "nextval(pg_get_serial_sequence(" + bind("public." + ident(table.name)) + ", " + bind(name) + "))";
  } else if (!info.defaultExpression.empty()) {
    fallback = "(" + info.defaultExpression + ")";
  }
  // The cast gives both branches the column's type. It binds tighter than other operators, which
  // is why a default expression is wrapped in parentheses above: `(1 + 2)::integer`, not `1 +
  // 2::integer`.
  return "case when \"_e\".\"_j\" ? " + bind(name) + " then \"_r\"." + ident(name) + " else " + fallback + "::" +
         info.type + " end";
}

// Inserts a JSON array of objects, one row for each. Columns not in `columns` are not named in the
// statement and so get their defaults; those that are named but absent from one object become
// null, or their default with `missingDefault`.
std::string RestSqlBuilder::insertDml(const TableInfo& table, const std::vector<std::string>& columns,
                                      const std::string& bodyParam, const std::string& resolution,
                                      bool returning, bool missingDefault) {
  std::vector<std::string> quoted;
  for (const auto& c : columns) {
    column(table, c);
    quoted.push_back(ident(c));
  }
  const std::string tableSql = "public." + ident(table.name);
  std::string sql = "insert into " + tableSql + " as \"t0\"";
  if (quoted.empty()) {
    // Objects without keys: one row per element, every column from its default.
    sql += " select from json_array_elements(" + bodyParam + "::json)";
    if (returning) sql += " returning \"t0\".*";
    return sql;
  }
  const std::string cols = joinWith(quoted, ", ");
  if (missingDefault) {
    // A key an object leaves out takes the column's default instead of null.
    std::vector<std::string> values;
    for (const auto& c : columns) values.push_back(valueOrDefault(table, c));
    // The payload is read as jsonb here because the key test `?` exists only for that type. Each
    // element is kept both raw, to see which keys it has, and as a typed record, to read the
    // values.
    sql += " (" + cols + ") select " + joinWith(values, ", ") + " from jsonb_array_elements(" + bodyParam +
           "::jsonb) as \"_e\"(\"_j\"), lateral jsonb_populate_record(null::" + tableSql +
           ", \"_e\".\"_j\") as \"_r\"";
  } else {
    sql += " (" + cols + ") select " + cols + " from json_populate_recordset(null::" + tableSql + ", " +
           bodyParam + "::json)";
  }
  if (!resolution.empty()) {
    std::vector<std::string> target;
    // The conflict target is the one the request names, else the primary key.
    const auto& conflict = _query.onConflict.empty() ? table.primaryKey : _query.onConflict;
    if (conflict.empty())
      throw ApiError(400, "PGRST100", "on_conflict is needed: the table has no primary key");
    for (const auto& c : conflict) {
      column(table, c);
      target.push_back(ident(c));
    }
    sql += " on conflict (" + joinWith(target, ", ") + ")";
    // With `do nothing`, skipped rows are also absent from `returning`. Any other non-empty
    // resolution updates the existing row from `excluded`, the row proposed for insertion;
    // PostgreSQL then rejects a payload in which two objects hit the same row.
    if (resolution == "ignore-duplicates") {
      sql += " do nothing";
    } else {
      std::vector<std::string> sets;
      for (const auto& c : quoted) sets.push_back(c + " = excluded." + c);
      sql += " do update set " + joinWith(sets, ", ");
    }
  }
  if (returning) sql += " returning \"t0\".*";
  return sql;
}

// The body is a single object, read as a one-row relation that joins to each row the filters
// select. `columns` must not be empty, since `set` needs an assignment.
std::string RestSqlBuilder::updateDml(const TableInfo& table, const std::vector<std::string>& columns,
                                      const std::string& bodyParam, bool returning) {
  const std::string tableSql = "public." + ident(table.name);
  std::vector<std::string> sets;
  for (const auto& c : columns) {
    column(table, c);
    // The assigned column stays without an alias because PostgreSQL does not allow one on the left
    // side of `set`.
    sets.push_back(ident(c) + " = \"_body\"." + ident(c));
  }
  // Inner embeds in the select narrow the rows written as well as the filters do. Without either
  // there is no `where`, and the update covers the whole table; deleteDml works the same way.
  const std::string where = whereClause(table, "t0", _query.select, "");
  std::string sql = "update " + tableSql + " as \"t0\" set " + joinWith(sets, ", ") +
                    " from (select * from json_populate_record(null::" + tableSql + ", " + bodyParam +
                    "::json)) as \"_body\"" + (where.empty() ? std::string() : " where " + where);
  // Naming "t0" matters here: a plain `returning *` would add the columns of "_body" too.
  if (returning) sql += " returning \"t0\".*";
  return sql;
}

std::string RestSqlBuilder::deleteDml(const TableInfo& table, bool returning) {
  const std::string where = whereClause(table, "t0", _query.select, "");
  std::string sql = "delete from public." + ident(table.name) + " as \"t0\"" +
                    (where.empty() ? std::string() : " where " + where);
  if (returning) sql += " returning \"t0\".*";
  return sql;
}

// Prepares the two halves of a call with named arguments. For an integer argument `a` these are
// the definition `"a" integer` and the argument `"a" => "_args"."a"`. Arguments not in `argNames`
// are left out, so the function's own defaults apply. The call text refers to "_args", which the
// statement around it must provide.
RestSqlBuilder::FunctionCallParts RestSqlBuilder::functionCallParts(const FunctionInfo& fn,
                                                                    const std::vector<std::string>& argNames) {
  FunctionCallParts parts;
  std::vector<std::string> arguments;
  // Kept for the whole loop: `arg` points into it.
  const std::vector<FunctionArg> inputs = fn.inputs();
  for (const auto& name : argNames) {
    const FunctionArg* arg = nullptr;
    for (const auto& a : inputs) {
      if (a.name == name) arg = &a;
    }
    if (arg == nullptr) throw ApiError(400, "PGRST100", "unknown argument " + name);
    // The type text comes from the catalog (format_type), never from the request.
    parts.definitions.push_back(ident(name) + " " + arg->type);
    arguments.push_back(ident(name) + " => \"_args\"." + ident(name));
  }
  parts.call = "public." + ident(fn.name) + "(" + joinWith(arguments, ", ") + ")";
  return parts;
}

std::string RestSqlBuilder::functionCall(const FunctionInfo& fn, const std::vector<std::string>& argNames,
                                         const std::string& bodyParam) {
  const FunctionCallParts parts = functionCallParts(fn, argNames);
  // Without arguments there is nothing to read from the body, and json_to_record requires at least
  // one column definition. In the other form `lateral` lets the call use the columns of "_args".
  if (parts.definitions.empty()) return "(select * from " + parts.call + " as \"_f\")";
  return "(select \"_f\".* from json_to_record(" + bodyParam + "::json) as \"_args\"(" +
         joinWith(parts.definitions, ", ") + "), lateral " + parts.call + " as \"_f\")";
}

std::string RestSqlBuilder::scalarCallStatement(const FunctionInfo& fn, const std::vector<std::string>& argNames,
                                                const std::string& bodyParam) {
  const FunctionCallParts parts = functionCallParts(fn, argNames);
  // A json value is its own JSON text; to_json would only copy it once more.
  const std::string value = fn.returnType == "json"
                                ? "coalesce(" + parts.call + "::text, 'null')"
                                : "coalesce(to_json(" + parts.call + "), 'null'::json)::text";
  if (parts.definitions.empty()) return "select " + value;
  return "select " + value + " from json_to_record(" + bodyParam + "::json) as \"_args\"(" +
         joinWith(parts.definitions, ", ") + ")";
}

}  // namespace kivelo
