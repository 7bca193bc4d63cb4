// The REST interface under /rest/v1/: table reads and writes and RPC calls, generic over the
// served schema. Each request becomes one SQL statement (rest_sql_builder.h) run in a transaction
// as the caller's role (request_transaction.h).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <regex>
#include <set>

#include "api_error.h"
#include "context.h"
#include "gateway_server.h"
#include "request_transaction.h"
#include "rest_query_parser.h"
#include "rest_sql_builder.h"
#include "route_registry.h"

namespace kivelo {

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kObjectJson = "application/vnd.pgrst.object+json; charset=utf-8";

struct Preferences {
  std::optional<std::string> returnMode;  // representation | minimal | headers-only
  bool countExact = false;
  std::string resolution;  // merge-duplicates | ignore-duplicates
  bool missingDefault = false;  // missing=default: absent keys take the column default
  std::vector<std::string> applied;
};

Preferences parsePrefer(const httplib::Request& req) {
  Preferences prefs;
  const auto count = req.get_header_value_count("Prefer");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string header = req.get_header_value("Prefer", i);
    std::size_t start = 0;
    while (start <= header.size()) {
      auto end = header.find(',', start);
      if (end == std::string::npos) end = header.size();
      std::string token = header.substr(start, end - start);
      token.erase(0, token.find_first_not_of(" \t"));
      token.erase(token.find_last_not_of(" \t") + 1);
      if (token == "return=representation" || token == "return=minimal" || token == "return=headers-only") {
        prefs.returnMode = token.substr(7);
        prefs.applied.push_back(token);
      } else if (token == "count=exact" || token == "count=planned" || token == "count=estimated") {
        prefs.countExact = true;
        prefs.applied.push_back(token);
      } else if (token == "missing=default") {
        prefs.missingDefault = true;
        prefs.applied.push_back(token);
      } else if (token == "resolution=merge-duplicates" || token == "resolution=ignore-duplicates") {
        prefs.resolution = token.substr(11);
        prefs.applied.push_back(token);
      }
      start = end + 1;
    }
  }
  return prefs;
}

bool wantsObject(const httplib::Request& req) {
  return req.get_header_value("Accept").find("application/vnd.pgrst.object") != std::string::npos;
}

// The URL's query only: a form-encoded body must not turn into filters.
std::vector<std::pair<std::string, std::string>> queryParams(const httplib::Request& req) {
  const auto mark = req.target.find('?');
  if (mark == std::string::npos) return {};
  httplib::Params params;
  httplib::detail::parse_query_text(req.target.substr(mark + 1), params);
  return {params.begin(), params.end()};
}

const TableInfo& tableOrThrow(Context& ctx, std::shared_ptr<const SchemaSnapshot>& snapshot,
                              const std::string& name) {
  snapshot = ctx.schema().snapshot();
  if (const auto* table = snapshot->table(name)) return *table;
  snapshot = ctx.schema().refreshAfterMiss();
  if (const auto* table = snapshot->table(name)) return *table;
  throw ApiError(404, "PGRST205", "Could not find the table 'public." + name + "' in the schema cache");
}

// `Range: 0-24` (rows, inclusive), handed on by GatewayServer. A byte range means nothing here;
// it is dropped so the HTTP library does not cut the JSON answer into bytes.
void dropByteRanges(const httplib::Request& req) {
  const_cast<httplib::Request&>(req).ranges.clear();
}

void parseRange(const httplib::Request& req, std::optional<long long>& offset,
                std::optional<long long>& limit) {
  const std::string range = req.get_header_value(GatewayServer::kItemRangeHeader);
  if (range.empty()) return;
  static const std::regex pattern(R"(^(?:items=)?(\d{1,15})-(\d{0,15})$)");
  std::smatch m;
  if (!std::regex_match(range, m, pattern)) {
    throw ApiError(416, "PGRST103", "Requested range not satisfiable", "Range header must be <first>-<last>");
  }
  offset = std::stoll(m[1].str());
  if (m[2].length() > 0) {
    const long long last = std::stoll(m[2].str());
    if (last < *offset) throw ApiError(416, "PGRST103", "Requested range not satisfiable");
    limit = last - *offset + 1;
  }
}

std::string contentRange(long long offset, long long rows, const std::optional<long long>& total) {
  const std::string totalText = total ? std::to_string(*total) : "*";
  if (rows == 0) return "*/" + totalText;
  return std::to_string(offset) + "-" + std::to_string(offset + rows - 1) + "/" + totalText;
}

// The only element of a JSON array as the database wrote it, without re-encoding numbers.
std::string soleElement(const std::string& array) {
  return array.substr(1, array.size() - 2);
}

// The first column of every row, each a JSON text (SQL NULL as null), as one JSON array in the
// rows' order.
std::string jsonArrayOfRows(const DbResult& result) {
  const int rows = result.rows();
  std::size_t size = 2;
  for (int row = 0; row < rows; ++row) size += (result.isNull(row, 0) ? 4 : result.view(row, 0).size()) + 1;
  std::string body;
  body.reserve(size);
  body += '[';
  for (int row = 0; row < rows; ++row) {
    if (row > 0) body += ',';
    if (result.isNull(row, 0)) {
      body += "null";
    } else {
      body += result.view(row, 0);
    }
  }
  body += ']';
  return body;
}

ApiError singleObjectError(long long rows) {
  return ApiError(406, "PGRST116", "Cannot coerce the result to a single JSON object",
                  "The result contains " + std::to_string(rows) + " rows");
}

QJsonDocument parseBody(Context& ctx, const httplib::Request& req) {
  if (req.body.size() > ctx.settings().maxJsonBodyBytes) {
    throw ApiError(413, "PGRST413", "Request body too large");
  }
  QJsonParseError error{};
  auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(req.body), &error);
  if (error.error != QJsonParseError::NoError) {
    throw ApiError(400, "PGRST102", "Empty or invalid json", error.errorString().toStdString());
  }
  return doc;
}

// The columns a write names: `columns=` when given, else the keys of the (first) object. All
// objects of an array must have the same keys, so no row silently gets NULLs for missing keys.
std::vector<std::string> payloadColumns(const QJsonDocument& doc, const RestQuery& query) {
  std::vector<QJsonObject> objects;
  if (doc.isObject()) {
    objects.push_back(doc.object());
  } else if (doc.isArray()) {
    for (const auto& v : doc.array()) {
      if (!v.isObject()) throw ApiError(400, "PGRST102", "All array elements must be objects");
      objects.push_back(v.toObject());
    }
  } else {
    throw ApiError(400, "PGRST102", "Empty or invalid json");
  }
  if (!query.columns.empty()) return query.columns;
  if (objects.empty()) return {};
  const QStringList keys = objects.front().keys();
  const std::set<QString> first(keys.begin(), keys.end());
  for (const auto& o : objects) {
    const QStringList k = o.keys();
    if (std::set<QString>(k.begin(), k.end()) != first) {
      throw ApiError(400, "PGRST102", "All object keys must match");
    }
  }
  std::vector<std::string> columns;
  for (const auto& k : keys) columns.push_back(k.toStdString());
  return columns;
}

// Every key a write names must be a column: the hosted service answers an unknown one with
// PGRST204 instead of the database's error.
void requireColumns(const TableInfo& table, const std::vector<std::string>& columns) {
  for (const auto& c : columns) {
    if (table.column(c) == nullptr) {
      throw ApiError(400, "PGRST204",
                     "Could not find the '" + c + "' column of '" + table.name + "' in the schema cache");
    }
  }
}

// An update or delete must say which rows it means: without a filter it would touch every row
// the caller may see, so it is refused the way the hosted database refuses it.
void requireFilter(const RestQuery& query, const char* verb) {
  const auto it = query.resources.find("");
  if (it == query.resources.end() || it->second.filters.empty()) {
    throw ApiError(400, "21000", std::string(verb) + " requires a WHERE clause");
  }
}

struct Page {
  std::optional<long long> total;
  long long rows = 0;
  std::string body;
};

// The answer of RestSqlBuilder::readStatement or writeStatement, in either of its shapes.
Page readPage(const DbResult& result) {
  Page page;
  if (result.columns() == 1) {
    page.rows = result.rows();
    page.body = jsonArrayOfRows(result);
    return page;
  }
  if (!result.isNull(0, 0)) page.total = std::stoll(result.text(0, 0));
  page.rows = std::stoll(result.text(0, 1));
  page.body = result.text(0, 2);
  return page;
}

// The query of a request; filters whose cost a caller controls are the service key's alone.
RestQuery parseQueryOf(const RequestAuth& auth, const std::vector<std::pair<std::string, std::string>>& params) {
  RestQuery query = RestQueryParser::parse(params);
  if (auth.role() != "service_role") RestQueryParser::requireAffordable(query);
  return query;
}

void setPreferenceApplied(httplib::Response& res, const Preferences& prefs) {
  std::string applied;
  for (const auto& p : prefs.applied) applied += (applied.empty() ? "" : ", ") + p;
  if (!applied.empty()) res.set_header("Preference-Applied", applied);
}

void handleRead(Context& ctx, const httplib::Request& req, httplib::Response& res) {
  dropByteRanges(req);
  const auto auth = RequestAuth::fromRequest(req, ctx.jwt());
  const auto prefs = parsePrefer(req);
  std::shared_ptr<const SchemaSnapshot> snapshot;
  const TableInfo& table = tableOrThrow(ctx, snapshot, req.matches[1].str());
  const RestQuery query = parseQueryOf(auth, queryParams(req));
  std::optional<long long> rangeOffset;
  std::optional<long long> rangeLimit;
  parseRange(req, rangeOffset, rangeLimit);

  RestSqlBuilder builder(*snapshot, query);
  const std::string sql = builder.readStatement(table, "public." + RestSqlBuilder::ident(table.name),
                                                prefs.countExact, rangeOffset, rangeLimit);
  RequestTransaction tx(ctx.db(), auth);
  tx.prepareRead(table.name);
  const Page page = readPage(tx.execAndCommit(sql, builder.params()));

  long long offset = rangeOffset.value_or(0);
  if (const auto it = query.resources.find(""); it != query.resources.end() && it->second.offset)
    offset = *it->second.offset;
  if (page.total && page.rows == 0 && offset > 0 && offset >= *page.total) {
    throw ApiError(416, "PGRST103", "Requested range not satisfiable",
                   "An offset of " + std::to_string(offset) + " was requested, but there are only " +
                       std::to_string(*page.total) + " rows.");
  }
  setPreferenceApplied(res, prefs);
  res.set_header("Content-Range", contentRange(offset, page.rows, page.total));
  if (wantsObject(req)) {
    if (page.rows != 1) throw singleObjectError(page.rows);
    res.status = 200;
    res.set_content(soleElement(page.body), kObjectJson);
    return;
  }
  res.status = page.total && page.rows < *page.total ? 206 : 200;
  res.set_content(page.body, kJson);
}

enum class WriteKind { Insert, Update, Delete };

void handleWrite(Context& ctx, const httplib::Request& req, httplib::Response& res, WriteKind kind) {
  dropByteRanges(req);
  const auto auth = RequestAuth::fromRequest(req, ctx.jwt());
  const auto prefs = parsePrefer(req);
  std::shared_ptr<const SchemaSnapshot> snapshot;
  const TableInfo& table = tableOrThrow(ctx, snapshot, req.matches[1].str());
  const RestQuery query = parseQueryOf(auth, queryParams(req));
  const bool representation = prefs.returnMode == "representation";
  const bool object = wantsObject(req);

  RestSqlBuilder builder(*snapshot, query);
  std::string dml;
  if (kind != WriteKind::Insert) requireFilter(query, kind == WriteKind::Update ? "UPDATE" : "DELETE");
  if (kind == WriteKind::Delete) {
    dml = builder.deleteDml(table, representation);
  } else {
    const auto doc = parseBody(ctx, req);
    const auto columns = payloadColumns(doc, query);
    requireColumns(table, columns);
    if (kind == WriteKind::Insert) {
      const std::string body = doc.isArray() ? req.body : "[" + req.body + "]";
      const std::string param = builder.bind(body);
      dml = builder.insertDml(table, columns, param, prefs.resolution, representation, prefs.missingDefault);
    } else {
      if (!doc.isObject()) throw ApiError(400, "PGRST102", "A PATCH body must be one JSON object");
      if (columns.empty()) {
        // Nothing to change: answer as an update of no rows.
        res.status = representation ? 200 : 204;
        if (representation) res.set_content(object ? "null" : "[]", object ? kObjectJson : kJson);
        return;
      }
      const std::string param = builder.bind(req.body);
      dml = builder.updateDml(table, columns, param, representation);
    }
  }

  RequestTransaction tx(ctx.db(), auth);
  long long rows = 0;
  std::string body;
  if (representation) {
    const Page page = readPage(tx.exec(builder.writeStatement(table, dml), builder.params()));
    rows = page.rows;
    body = page.body;
  } else {
    rows = tx.exec(dml, builder.params()).affectedRows();
  }
  // A single-object request that touched another number of rows changes nothing.
  if (object && rows != 1) {
    tx.rollback();
    throw singleObjectError(rows);
  }
  tx.commit();

  setPreferenceApplied(res, prefs);
  if (prefs.countExact) res.set_header("Content-Range", "*/" + std::to_string(rows));
  if (representation) {
    res.status = kind == WriteKind::Insert ? 201 : 200;
    res.set_content(object ? soleElement(body) : body, object ? kObjectJson : kJson);
  } else {
    res.status = kind == WriteKind::Insert ? 201 : 204;
  }
}

const FunctionInfo& functionOrThrow(Context& ctx, std::shared_ptr<const SchemaSnapshot>& snapshot,
                                    const std::string& name, const std::set<std::string>& keys) {
  std::string signature;
  for (const auto& k : keys) signature += (signature.empty() ? "" : ", ") + k;
  for (int attempt = 0; attempt < 2; ++attempt) {
    snapshot = attempt == 0 ? ctx.schema().snapshot() : ctx.schema().refreshAfterMiss();
    std::vector<const FunctionInfo*> matches;
    const auto [begin, end] = snapshot->functions.equal_range(name);
    for (auto it = begin; it != end; ++it) {
      const auto inputs = it->second.inputs();
      std::set<std::string> names;
      bool usable = true;
      for (const auto& a : inputs) {
        if (a.name.empty()) usable = false;
        names.insert(a.name);
      }
      for (const auto& k : keys) {
        if (names.count(k) == 0) usable = false;
      }
      const std::size_t required = inputs.size() - static_cast<std::size_t>(it->second.defaults);
      for (std::size_t i = 0; i < required && usable; ++i) {
        if (keys.count(inputs[i].name) == 0) usable = false;
      }
      if (usable) matches.push_back(&it->second);
    }
    if (matches.size() == 1) return *matches.front();
    if (matches.size() > 1) {
      throw ApiError(
          300, "PGRST203",
          "Could not choose the best candidate function between several overloads of public." + name);
    }
  }
  throw ApiError(404, "PGRST202",
                 "Could not find the function public." + name + "(" + signature + ") in the schema cache");
}

// A GET call's arguments: the query parameters that name an input of some function `name`;
// they leave `params`, and the rest are filters, order and paging as for a table.
QJsonObject argumentsFromQuery(Context& ctx, const std::string& name,
                               std::vector<std::pair<std::string, std::string>>& params) {
  std::set<std::string> inputs;
  for (int attempt = 0; attempt < 2 && inputs.empty(); ++attempt) {
    const auto snapshot = attempt == 0 ? ctx.schema().snapshot() : ctx.schema().refreshAfterMiss();
    const auto [begin, end] = snapshot->functions.equal_range(name);
    for (auto it = begin; it != end; ++it) {
      for (const auto& a : it->second.inputs()) inputs.insert(a.name);
    }
    if (begin != end) break;
  }
  QJsonObject args;
  std::vector<std::pair<std::string, std::string>> rest;
  for (auto& [key, value] : params) {
    if (inputs.count(key) != 0) {
      if (args.contains(QString::fromStdString(key)))
        throw ApiError(400, "PGRST100", "argument " + key + " is given more than once");
      args.insert(QString::fromStdString(key), QString::fromStdString(value));
    } else {
      rest.emplace_back(std::move(key), std::move(value));
    }
  }
  params = std::move(rest);
  return args;
}

// A function's JSON value, sent from where the database's answer holds it. A month of a full
// calendar is up to a hundred megabytes: copying it into the answer (fresh memory, faulted in page
// by page) and compressing it took longer than the database took to build it. A small value goes
// as the body, compressed where the caller accepts that.
void sendScalar(httplib::Response& res, DbResult result) {
  constexpr std::size_t kStreamedFrom = 1024 * 1024;
  if (result.rows() == 0 || result.isNull(0, 0)) {
    res.set_content("null", kJson);
    return;
  }
  const std::string_view value = result.view(0, 0);
  if (value.size() < kStreamedFrom) {
    res.set_content(value.data(), value.size(), kJson);
    return;
  }
  auto held = std::make_shared<DbResult>(std::move(result));
  res.set_content_provider(value.size(), kJson,
                           [held, value](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             if (offset >= value.size()) return false;
                             return sink.write(value.data() + offset, std::min(length, value.size() - offset));
                           });
}

void handleRpc(Context& ctx, const httplib::Request& req, httplib::Response& res, bool viaGet) {
  dropByteRanges(req);
  const auto auth = RequestAuth::fromRequest(req, ctx.jwt());
  const auto prefs = parsePrefer(req);
  auto params = queryParams(req);
  QJsonObject args;
  std::string body = req.body;
  if (viaGet) {
    args = argumentsFromQuery(ctx, req.matches[1].str(), params);
    body = QJsonDocument(args).toJson(QJsonDocument::Compact).toStdString();
  } else if (body.find_first_not_of(" \t\r\n") == std::string::npos) {
    body = "{}";
  } else {
    const auto doc = parseBody(ctx, req);
    if (!doc.isObject()) throw ApiError(400, "PGRST102", "RPC arguments must be one JSON object");
    args = doc.object();
  }
  std::set<std::string> keys;
  for (const auto& k : args.keys()) keys.insert(k.toStdString());
  std::shared_ptr<const SchemaSnapshot> snapshot;
  const FunctionInfo& fn = functionOrThrow(ctx, snapshot, req.matches[1].str(), keys);
  const RestQuery query = parseQueryOf(auth, params);

  RestSqlBuilder builder(*snapshot, query);
  const std::string param = keys.empty() ? std::string() : builder.bind(body);
  const std::string source = builder.functionCall(fn, {keys.begin(), keys.end()}, param);
  const bool object = wantsObject(req);

  RequestTransaction tx(ctx.db(), auth);
  // A GET changes nothing: a function that tries to write fails as in the hosted service (405).
  if (viaGet) {
    tx.exec("set transaction read only");
  } else {
    tx.prepareRead(req.matches[1].str());
  }
  if (fn.returnsVoid) {
    tx.exec("select 1 from " + source + " as \"_s\"", builder.params());
    tx.commit();
    res.status = 204;
    return;
  }
  if (fn.resultColumns.empty()) {
    if (fn.returnsSet) {
      // A set of scalars: each value's JSON text as the database writes it, one row each, joined
      // into the array here. Aggregating them in the database (json_agg) took about as long again
      // as a large household's todo function itself.
      const auto result = tx.execAndCommit(
          "select pg_catalog.to_json(\"_s\".\"_f\")::text from " + source + " as \"_s\"", builder.params());
      res.status = 200;
      res.body = jsonArrayOfRows(result);
      res.set_header("Content-Type", kJson);
      return;
    }
    // A scalar: its JSON value as is. The commit goes in the same pipeline: one round trip to the
    // database, not two.
    DbResult result = tx.execAndCommit(builder.scalarCallStatement(fn, {keys.begin(), keys.end()}, param),
                                       builder.params());
    res.status = 200;
    sendScalar(res, std::move(result));
    return;
  }
  TableInfo rows;
  rows.columns = fn.resultColumns;
  std::optional<long long> rangeOffset;
  std::optional<long long> rangeLimit;
  parseRange(req, rangeOffset, rangeLimit);
  const Page page = readPage(tx.execAndCommit(
      // Materialised, so the function runs once even when the total is counted as well.
      "with \"_rpc\" as materialized " + source + " " +
          builder.readStatement(rows, "\"_rpc\"", prefs.countExact, rangeOffset, rangeLimit),
      builder.params()));
  setPreferenceApplied(res, prefs);
  res.status = 200;
  if (object || !fn.returnsSet) {
    if (object && page.rows != 1) throw singleObjectError(page.rows);
    res.set_content(page.rows == 0 ? "null" : soleElement(page.body), object ? kObjectJson : kJson);
    return;
  }
  long long offset = rangeOffset.value_or(0);
  if (const auto it = query.resources.find(""); it != query.resources.end() && it->second.offset)
    offset = *it->second.offset;
  res.set_header("Content-Range", contentRange(offset, page.rows, page.total));
  res.set_content(page.body, kJson);
}

void registerRestRoutes(httplib::Server& server, Context& ctx) {
  const std::string table = R"(/rest/v1/([^/?]+))";
  const std::string rpc = R"(/rest/v1/rpc/([^/?]+))";
  server.Post(rpc, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                handleRpc(ctx, req, res, false);
              }));
  server.Get(rpc, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
               handleRpc(ctx, req, res, true);
             }));
  server.Get(table, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
               handleRead(ctx, req, res);
             }));
  server.Post(table, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                handleWrite(ctx, req, res, WriteKind::Insert);
              }));
  server.Patch(table, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                 handleWrite(ctx, req, res, WriteKind::Update);
               }));
  server.Delete(table, guarded([&ctx](const httplib::Request& req, httplib::Response& res) {
                  handleWrite(ctx, req, res, WriteKind::Delete);
                }));
}

const RouteRegistration kRestRoutes("rest", &registerRestRoutes);

}  // namespace

}  // namespace kivelo
