/*
 * Fills the settings in layers: built-in defaults, then environment variables, then command-line
 * arguments, each overriding the one before. The range and length checks run last, on the merged
 * values. A false return can leave fields already changed.
 */
#include "settings.h"

#include <cstdlib>
#include <string_view>

namespace kivelo {

namespace {

// A variable set to the empty string counts as unset, so it cannot blank out a default.
std::string envOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

}  // namespace

bool Settings::parse(int argc, char** argv, std::string& error) {
  pgUri = envOr("KIVELO_BACKEND_PG_URI", pgUri);
  jwtSecret = envOr("KIVELO_BACKEND_JWT_SECRET", jwtSecret);
  dataDir = envOr("KIVELO_BACKEND_DATA_DIR", dataDir);
  // Test mode (the /test/v1/ controls, which need no credentials) only by its flag: an environment
  // that happens to carry the tests' settings never turns it on.
  try {
    port = std::stoi(envOr("KIVELO_BACKEND_PORT", std::to_string(port)));
  } catch (const std::exception&) {
    error = "KIVELO_BACKEND_PORT is not a number";
    return false;
  }

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the following argument as the value and advances i past it: for --port 8080 at index 1
    // it reads index 2, and the loop resumes at 3.
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string value;
    if (arg == "--test-mode") {
      testMode = true;
    } else if (arg == "--port") {
      if (!next(value)) return false;
      try {
        port = std::stoi(value);
      } catch (const std::exception&) {
        error = "--port needs a number";
        return false;
      }
    } else if (arg == "--pg-uri") {
      if (!next(pgUri)) return false;
    } else if (arg == "--jwt-secret") {
      if (!next(jwtSecret)) return false;
    } else if (arg == "--public-url") {
      if (!next(publicUrl)) return false;
    } else if (arg == "--data-dir") {
      if (!next(dataDir)) return false;
    } else {
      error = "unknown argument " + std::string(arg);
      return false;
    }
  }
  if (port <= 0 || port > 65535) {
    error = "port out of range";
    return false;
  }
  if (jwtSecret.size() < 32) {
    error = "the JWT secret must have at least 32 characters";
    return false;
  }
  // Derived only after the port is final, so a port from the environment or the command line shows
  // up in the default URL.
  if (publicUrl.empty()) publicUrl = "http://127.0.0.1:" + std::to_string(port);
  return true;
}

}  // namespace kivelo
