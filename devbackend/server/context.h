#pragma once

#include "db_pool.h"
#include "jwt.h"
#include "schema_cache.h"
#include "settings.h"

namespace kivelo {

// What every route shares: settings, the token signer, the connection pool and the catalog cache.
class Context {
 public:
  explicit Context(Settings settings);

  const Settings& settings() const { return _settings; }
  const Jwt& jwt() const { return _jwt; }
  DbPool& db() { return _db; }
  SchemaCache& schema() { return _schema; }

 private:
  Settings _settings;
  Jwt _jwt;
  DbPool _db;
  SchemaCache _schema;
};

}  // namespace kivelo
