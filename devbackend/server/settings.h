#pragma once

#include <cstddef>
#include <string>

#include "caller_slots.h"

namespace kivelo {

// Start-up settings of the gateway, from the command line with the environment as fallback.
struct Settings {
  std::string host = "127.0.0.1";
  int port = 54321;
  std::string pgUri;      // connection string of the login role `authenticator`
  std::string jwtSecret;  // HS256 secret of every token the stand-in signs or accepts
  std::string publicUrl;  // base URL as clients reach it (signed URLs, redirects)
  std::string dataDir;    // folder for files the stand-in keeps (storage, media)
  bool testMode = false;  // enables the /test/v1/ helpers
  std::size_t maxBodyBytes = 64u * 1024u * 1024u;     // a signed-in caller's upload (the largest body)
  std::size_t maxJsonBodyBytes = 4u * 1024u * 1024u;  // REST, RPC and every other route's body
  std::size_t maxTokenBodyBytes = 64u * 1024u;        // the token endpoint's body
  // Every request admitted at once (the callers' slots and the sign-in slots) finds a connection.
  int dbPoolSize = CallerSlots::kTotal + CallerSlots::kSignIn;

  // Parses argv (--port N --pg-uri URI --jwt-secret S --public-url U --data-dir D --test-mode)
  // over the KIVELO_BACKEND_* environment. Returns false and fills `error` on a bad argument.
  bool parse(int argc, char** argv, std::string& error);
};

}  // namespace kivelo
