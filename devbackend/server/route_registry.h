#pragma once

#include <httplib.h>

namespace kivelo {

class Context;

using RouteRegistrar = void (*)(httplib::Server&, Context&);

// Route files register themselves at static initialisation:
//   namespace { const RouteRegistration kRoutes("storage", &registerStorageRoutes); }
// and main() installs them all, ordered by name. A new API is one new .cpp file.
class RouteRegistry {
 public:
  static void add(const char* name, RouteRegistrar registrar);
  static void installAll(httplib::Server& server, Context& context);
};

class RouteRegistration {
 public:
  RouteRegistration(const char* name, RouteRegistrar registrar) { RouteRegistry::add(name, registrar); }
};

}  // namespace kivelo
