#include "context.h"

namespace kivelo {

Context::Context(Settings settings)
    : _settings(std::move(settings)),
      _jwt(_settings.jwtSecret),
      _db(_settings.pgUri, _settings.dbPoolSize),
      _schema(_db) {}

}  // namespace kivelo
