/*
 * Turns decoded query-string parameters into a RestQuery. parse() splits each key at its dots into
 * a resource path and a last segment, and that segment picks the value parser: order, limit,
 * offset, logic tree or, for other names, a column filter. Select lists go through a recursive
 * cursor, while orders, logic trees and `in` lists are first cut by splitTopLevel, which respects
 * quotes and parentheses. A shape that is refused throws ApiError 400 on the spot, so a caller
 * gets a complete query or none. requireAffordable is a separate pass that the caller runs on the
 * finished query.
 */
#include "rest_query_parser.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "api_error.h"

namespace kivelo {

namespace {

// Being [[noreturn]], it lets callers use a value right after checking it, with no else branch.
// The message carries literal double quotes around its text, and empty details are passed on as
// absent.
[[noreturn]] void fail(const std::string& what, const std::string& text, const std::string& details = {}) {
  throw ApiError(400, "PGRST100", "\"failed to parse " + what + " parameter (" + text + ")\"",
                 details.empty() ? std::nullopt : std::optional<std::string>(details));
}

// Bytes from 0x80 up count as name characters, so UTF-8 letters pass byte by byte. The cast
// matters: std::isalnum is undefined for negative char values.
bool isNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) != 0 || c == '_' || c == '$' || u >= 0x80;
}

// Whitespace outside double quotes carries no meaning in select/order lists.
std::string stripSpaces(const std::string& text) {
  std::string out;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    // An escaped character is copied together with its backslash, so `\"` inside quotes does not
    // end the quoted stretch and later spaces in it survive.
    if (quoted && c == '\\' && i + 1 < text.size()) {
      out += c;
      out += text[++i];
      continue;
    }
    if (!quoted && std::isspace(static_cast<unsigned char>(c)) != 0) continue;
    out += c;
  }
  return out;
}

// Recursive-descent reader of a select list whose spaces are already stripped. It keeps a
// reference to the text, so the string must outlive the cursor.
class SelectCursor {
 public:
  explicit SelectCursor(const std::string& text) : _text(text) {}

  // Reads items until no comma follows and leaves the stopping character unread. Judging that
  // character is up to the caller: item() demands `)`, and parseSelect calls expectEnd(). For
  // `id,owner(name)` the outer call yields a column and an embed whose child comes from a nested
  // call.
  std::vector<SelectItem> items(int depth) {
    std::vector<SelectItem> result;
    if (depth > 0 && peek(')')) return result;  // `embed()`: no columns
    while (true) {
      result.push_back(item(depth));
      if (!peek(',')) break;
      ++_pos;
    }
    return result;
  }

  // Needed because items() stops quietly at a character it cannot use: `a)b` yields `a` and leaves
  // the cursor on `)`.
  void expectEnd() {
    if (_pos != _text.size()) fail("select", _text, "unexpected \"" + _text.substr(_pos, 1) + "\"");
  }

 private:
  bool peek(char c) const { return _pos < _text.size() && _text[_pos] == c; }

  // A quoted name may hold any character, with a backslash taking the next one literally; an
  // unquoted one ends at the first character that isNameChar refuses. An empty name is an error,
  // which is also how a trailing comma as in `a,` gets refused.
  std::string name() {
    std::string out;
    if (peek('"')) {
      ++_pos;
      while (_pos < _text.size() && _text[_pos] != '"') {
        if (_text[_pos] == '\\' && _pos + 1 < _text.size()) ++_pos;
        out += _text[_pos++];
      }
      if (!peek('"')) fail("select", _text, "unclosed quote");
      ++_pos;
    } else {
      while (_pos < _text.size() && isNameChar(_text[_pos])) out += _text[_pos++];
    }
    if (out.empty()) {
      fail("select", _text,
           _pos < _text.size() ? "unexpected \"" + _text.substr(_pos, 1) + "\"" : "unexpected end");
    }
    return out;
  }

  SelectItem item(int depth) {
    SelectItem item;
    if (peek('*')) {
      ++_pos;
      item.kind = SelectItem::Kind::Star;
      return item;
    }
    item.name = name();
    // Only a single colon marks an alias: `total:amount` gives alias `total` and name `amount`. A
    // double colon is left unread, so `amount::text` reaches the cast check below.
    if (peek(':') && !(_pos + 1 < _text.size() && _text[_pos + 1] == ':')) {
      ++_pos;
      item.alias = item.name;
      item.name = name();
    }
    if (peek(':')) fail("select", _text, "casts are not supported");
    // Set for each `!` part, including `inner` and `left`, which do not land in hints. Checking
    // hints alone would let `name!left` without parentheses through.
    bool hinted = false;
    while (peek('!')) {
      ++_pos;
      const std::string hint = name();
      hinted = true;
      if (hint == "inner") {
        item.inner = true;
      } else if (hint != "left") {
        item.hints.push_back(hint);
      }
    }
    if (peek('(')) {
      // The root list has depth 0, so nine nested embeds are accepted and a tenth is refused. This
      // bounds the recursion between item() and items().
      if (depth > 8) fail("select", _text, "embedding nested too deeply");
      ++_pos;
      item.kind = SelectItem::Kind::Embed;
      item.children = items(depth + 1);
      if (!peek(')')) fail("select", _text, "expected \")\"");
      ++_pos;
    } else if (hinted) {
      fail("select", _text, "a hint needs an embedded resource");
    }
    return item;
  }

  const std::string& _text;
  std::size_t _pos = 0;
};

// Splits at commas that are outside quotes and parentheses.
std::vector<std::string> splitTopLevel(const std::string& text, const std::string& what) {
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current += c;
      // The character after a backslash is taken along unseen, so an escaped quote does not close
      // the quoted stretch.
      if (c == '\\' && i + 1 < text.size()) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      }
      continue;
    }
    if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // Checked at each step, because `a)(b` would be back at depth zero by the end and pass the
      // final test.
      if (--depth < 0) fail(what, text, "unbalanced parentheses");
    } else if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (quoted || depth != 0) fail(what, text, quoted ? "unclosed quote" : "unbalanced parentheses");
  // The last part is added even when empty: an empty text gives one empty part, and `a,` gives `a`
  // and an empty one. Callers that accept an empty list must test for it first.
  parts.push_back(current);
  return parts;
}

// `"a \"b\""` -> `a "b"`; anything else unchanged.
std::string unquote(const std::string& value) {
  // The length test keeps a lone quote, which is both front and back, from counting as a quoted
  // value.
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string out;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // The bound keeps a backslash just before the closing quote from pulling that quote into the
    // result.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

const std::set<std::string>& knownOperators() {
  static const std::set<std::string> ops{"eq",    "neq",    "gt", "gte", "lt", "lte", "like", "ilike",
                                         "match", "imatch", "is", "in",  "cs", "cd",  "ov"};
  return ops;
}

// Shared by plain filters and logic-tree items. It peels off `not.`, takes the operator up to the
// next dot and leaves the rest whole, so `not.eq.1.5` becomes a negated `eq` with operand `1.5`.
Condition leaf(const std::string& column, const std::string& value, bool insideLogic) {
  Condition c;
  std::string rest = value;
  if (rest.rfind("not.", 0) == 0) {
    c.negate = true;
    rest = rest.substr(4);
  }
  const auto dot = rest.find('.');
  c.column = column;
  c.op = rest.substr(0, dot);
  if (dot == std::string::npos || knownOperators().count(c.op) == 0) fail("filter", column + "=" + value);
  std::string operand = rest.substr(dot + 1);

  // List operands are unquoted in both contexts, since a comma inside an element needs quotes:
  // `in.("a,b",c)` yields `a,b` and `c`. The early return leaves value empty.
  if (c.op == "in") {
    if (operand.size() < 2 || operand.front() != '(' || operand.back() != ')') {
      fail("filter", column + "=" + value, "in needs a list: in.(a,b)");
    }
    const std::string inner = operand.substr(1, operand.size() - 2);
    // Without this test `in.()` would become a list holding one empty string instead of an empty
    // list.
    if (!inner.empty()) {
      for (const auto& item : splitTopLevel(inner, "filter")) c.list.push_back(unquote(item));
    }
    return c;
  }
  // In a logic tree quotes shield commas and parentheses, so they are removed here. In a plain
  // filter they belong to the value: `eq."x"` compares with the quotes included.
  if (insideLogic) operand = unquote(operand);
  if (c.op == "is") {
    std::string lower = operand;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    if (lower != "null" && lower != "not_null" && lower != "true" && lower != "false" && lower != "unknown") {
      fail("filter", column + "=" + value, "is accepts null, not_null, true, false or unknown");
    }
    operand = lower;
  }
  // `*` is the URL form of the SQL wildcard, so `like.*ab*` is stored as `%ab%`.
  if (c.op == "like" || c.op == "ilike") std::replace(operand.begin(), operand.end(), '*', '%');
  c.value = operand;
  return c;
}

// Accepts digits only, so a sign is refused, and at most 15 of them, so std::stoll cannot
// overflow.
std::optional<long long> number(const std::string& key, const std::string& text) {
  if (text.empty() || text.size() > 15 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char ch) { return std::isdigit(ch); })) {
    throw ApiError(400, "PGRST100", "\"failed to parse " + key + " parameter (" + text + ")\"");
  }
  return std::stoll(text);
}

}  // namespace

std::vector<SelectItem> RestQueryParser::parseSelect(const std::string& text) {
  const std::string compact = stripSpaces(text);
  if (compact.empty()) return {};
  // The cursor refers to `compact`, which therefore has to be a named local and not a temporary.
  SelectCursor cursor(compact);
  auto items = cursor.items(0);
  cursor.expectEnd();
  return items;
}

// Each term is a name, an optional `(column)` and then dotted modifiers in any order, the last of
// a kind winning. `owner(name).desc.nullslast` gives relation `owner`, column `name`, descending,
// with nullsFirst false; without a nulls modifier nullsFirst stays unset. An empty text yields one
// empty term and is refused.
std::vector<OrderTerm> RestQueryParser::parseOrder(const std::string& text) {
  std::vector<OrderTerm> terms;
  for (const auto& part : splitTopLevel(stripSpaces(text), "order")) {
    OrderTerm term;
    std::size_t pos = 0;
    if (!part.empty() && part[0] == '"') {
      const auto close = part.find('"', 1);
      if (close == std::string::npos) fail("order", text);
      term.column = part.substr(1, close - 1);
      pos = close + 1;
    } else {
      while (pos < part.size() && isNameChar(part[pos])) ++pos;
      term.column = part.substr(0, pos);
    }
    if (term.column.empty()) fail("order", text);
    if (pos < part.size() && part[pos] == '(') {
      const auto close = part.find(')', pos);
      if (close == std::string::npos) fail("order", text);
      // The name read so far turns out to be the relation; the sort column is the one in
      // parentheses.
      term.relation = term.column;
      term.column = part.substr(pos + 1, close - pos - 1);
      pos = close + 1;
      if (term.column.empty() || !std::all_of(term.column.begin(), term.column.end(), isNameChar)) {
        fail("order", text);
      }
    }
    std::string rest = part.substr(pos);
    // Each turn consumes one `.word`: `.desc.nullslast` gives `desc` and leaves `.nullslast`. A
    // trailing dot produces an empty word, which is refused.
    while (!rest.empty()) {
      if (rest[0] != '.') fail("order", text);
      const auto next = rest.find('.', 1);
      const std::string word = rest.substr(1, next == std::string::npos ? std::string::npos : next - 1);
      rest = next == std::string::npos ? std::string() : rest.substr(next);
      if (word == "asc") {
        term.descending = false;
      } else if (word == "desc") {
        term.descending = true;
      } else if (word == "nullsfirst") {
        term.nullsFirst = true;
      } else if (word == "nullslast") {
        term.nullsFirst = false;
      } else {
        fail("order", text);
      }
    }
    terms.push_back(term);
  }
  return terms;
}

Condition RestQueryParser::parseFilter(const std::string& column, const std::string& value) {
  return leaf(column, value, false);
}

// Calls itself for nested `or(...)` and `and(...)` groups and hands other items to leaf(). The
// depth limit bounds that recursion.
Condition RestQueryParser::parseLogic(bool isOr, bool negate, const std::string& text, int depth) {
  if (depth > 16) fail("logic tree", text, "nested too deeply");
  if (text.size() < 2 || text.front() != '(' || text.back() != ')')
    fail("logic tree", text, "expected (...)");
  Condition tree;
  tree.kind = isOr ? Condition::Kind::Or : Condition::Kind::And;
  tree.negate = negate;
  // The outer parentheses must go first, or each comma would sit at depth one and nothing would be
  // split. `()` leaves one empty item, which fails the dot check below.
  for (const auto& part : splitTopLevel(text.substr(1, text.size() - 2), "logic tree")) {
    std::string item = part;
    bool itemNegate = false;
    // Only a `not.` directly before a group is taken off here. In `a.not.eq.1` the negation
    // follows the column and leaf() handles it.
    if (item.rfind("not.", 0) == 0 && (item.rfind("not.or(", 0) == 0 || item.rfind("not.and(", 0) == 0)) {
      itemNegate = true;
      item = item.substr(4);
    }
    if (item.rfind("or(", 0) == 0) {
      // Drops just the word `or`, because the nested call expects the opening parenthesis.
      tree.children.push_back(parseLogic(true, itemNegate, item.substr(2), depth + 1));
    } else if (item.rfind("and(", 0) == 0) {
      tree.children.push_back(parseLogic(false, itemNegate, item.substr(3), depth + 1));
    } else {
      const auto dot = item.find('.');
      if (dot == std::string::npos || dot == 0) fail("logic tree", text, "expected column.operator.value");
      tree.children.push_back(leaf(item.substr(0, dot), item.substr(dot + 1), true));
    }
  }
  return tree;
}

// Filters and logic trees on the same resource add up, while a repeated select, order, limit or
// offset replaces the earlier one. `owner.name=eq.x` filters column `name` of resource `owner`,
// and a key without dots addresses the root, whose path is empty.
RestQuery RestQueryParser::parse(const std::vector<std::pair<std::string, std::string>>& params) {
  RestQuery query;
  for (const auto& [key, value] : params) {
    if (key == "apikey") continue;  // the key may travel in the query instead of the header
    if (key == "select") {
      query.select = parseSelect(value);
      continue;
    }
    if (key == "on_conflict" || key == "columns") {
      std::vector<std::string> names;
      for (const auto& n : splitTopLevel(stripSpaces(value), key)) names.push_back(unquote(n));
      (key == "on_conflict" ? query.onConflict : query.columns) = names;
      continue;
    }
    // `path.to.embed.<last>`: the last segment names the column or the option.
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (true) {
      const auto dot = key.find('.', start);
      segments.push_back(key.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    const std::string last = segments.back();
    segments.pop_back();
    bool negateLogic = false;
    // `not` is a negation only right before `or` or `and`: `owner.not.or` is a negated tree on
    // `owner`. Left in, it would become part of the path.
    if ((last == "or" || last == "and") && !segments.empty() && segments.back() == "not") {
      negateLogic = true;
      segments.pop_back();
    }
    std::string path;
    for (const auto& s : segments) path += (path.empty() ? "" : ".") + s;
    // Creates the entry on first mention, so a resource may be present with a limit but no
    // filters. Code that requires a filter must look at the filters, not just at the entry.
    auto& resource = query.resources[path];
    if (last == "order") {
      resource.order = parseOrder(value);
    } else if (last == "limit") {
      resource.limit = number(key, value);
    } else if (last == "offset") {
      resource.offset = number(key, value);
    } else if (last == "or" || last == "and") {
      resource.filters.push_back(parseLogic(last == "or", negateLogic, value));
    } else {
      if (last.empty()) fail("filter", key);
      resource.filters.push_back(parseFilter(last, value));
    }
  }
  return query;
}

namespace {

// Descends into logic trees, so a costly filter nested in `or=(...)` is refused like a plain one.
void requireAffordableCondition(const Condition& c) {
  if (c.kind != Condition::Kind::Leaf) {
    for (const auto& child : c.children) requireAffordableCondition(child);
    return;
  }
  if (c.op == "match" || c.op == "imatch") {
    throw ApiError(400, "PGRST100", "\"failed to parse filter (" + c.column + ")\"", std::nullopt,
                   "Regular-expression filters are not available; use like or ilike.");
  }
  // A pattern of exactly kMaxPatternLength still passes.
  if ((c.op == "like" || c.op == "ilike") && c.value.size() > RestQueryParser::kMaxPatternLength) {
    throw ApiError(400, "PGRST100", "\"failed to parse filter (" + c.column + ")\"", std::nullopt,
                   "The pattern is longer than " + std::to_string(RestQueryParser::kMaxPatternLength) +
                       " characters.");
  }
}

}  // namespace

void RestQueryParser::requireAffordable(const RestQuery& query) {
  // Filters of the root and of embedded resources all sit in this map, so one walk covers both.
  for (const auto& [name, resource] : query.resources) {
    for (const auto& condition : resource.filters) requireAffordableCondition(condition);
  }
}

}  // namespace kivelo
