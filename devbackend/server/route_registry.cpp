/*
 * Keeps a map of named registrars that is filled during static initialisation and later run
 * against one server.
 */
#include "route_registry.h"

#include <map>
#include <string>

namespace kivelo {

namespace {

// A function-local static is built on first call, so registrations from other source files find it
// ready whatever their initialisation order.
std::map<std::string, RouteRegistrar>& registrars() {
  static std::map<std::string, RouteRegistrar> all;
  return all;
}

}  // namespace

void RouteRegistry::add(const char* name, RouteRegistrar registrar) { registrars()[name] = registrar; }

void RouteRegistry::installAll(httplib::Server& server, Context& context) {
  for (const auto& [name, registrar] : registrars()) registrar(server, context);
}

}  // namespace kivelo
