// kivelo-devbackend: the local stand-in of the hosted backend's HTTP APIs, on loopback only.
#include <httplib.h>
#include <malloc.h>
#include <signal.h>

#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "api_error.h"
#include "context.h"
#include "gateway_server.h"
#include "request_auth.h"
#include "route_registry.h"

namespace {

// `kivelo-devbackend print-key <anon|service_role> --jwt-secret S`: the project's API keys, which
// never expire and carry only a role. Fixed times keep the anon key stable, so the dev flavour
// can hold it as a build setting.
int printKey(int argc, char** argv) {
  using namespace kivelo;
  const std::string role = argc > 2 ? argv[2] : "";
  if (role != "anon" && role != "service_role") {
    std::fprintf(stderr, "kivelo-devbackend: print-key needs anon or service_role\n");
    return 2;
  }
  Settings settings;
  std::string error;
  if (!settings.parse(argc - 2, argv + 2, error)) {
    std::fprintf(stderr, "kivelo-devbackend: %s\n", error.c_str());
    return 2;
  }
  const Jwt jwt(settings.jwtSecret);
  const QJsonObject claims{{"iss", "kivelo-devbackend"},
                           {"role", QString::fromStdString(role)},
                           {"iat", 1765000000},
                           {"exp", 2080000000}};
  std::printf("%s\n", jwt.sign(claims).c_str());
  return 0;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Whom a request's slots are counted against: the sign-in slots (the token endpoint), its account (a session, with the public key or, as the media worker takes
// it, alone; a download through a URL an account signed), the public key from its address, or (no
// valid credentials: pages, URLs no account signed) its address. The service key is not bounded.
kivelo::CallerSlots::Caller callerOf(kivelo::Context& context, const kivelo::GatewayServer::RequestHead& head) {
  using namespace kivelo;
  const std::string& peer = head.peer;
  CallerSlots::Caller caller;
  caller.peer = peer;
  // A member's media traffic (the media worker's calls, signing included, and downloads through
  // URLs she signed) has slots of its own beside her REST calls': a page of pictures signs and
  // fetches hundreds at once, and the reads that page waits for must not queue behind them.
  const auto asAccount = [&caller](const std::string& id, bool media) {
    caller.owner = "account:" + id;
    caller.key = media ? "media:" + id : caller.owner;
    caller.account = true;
    return caller;
  };
  const bool signIn = head.method == "POST" && head.path == "/auth/v1/token";
  // A member reading slowly through many signed URLs takes her own slots, not the address's
  // (which other households behind it share) nor everyone's.
  if (head.method == "GET" && !head.token.empty() &&
      (startsWith(head.path, "/storage/v1/object/sign/") || startsWith(head.path, "/media/v1/object/"))) {
    if (const auto claims = context.jwt().verify(head.token)) {
      const std::string signer = claims->value("signed_by").toString().toStdString();
      if (!signer.empty()) return asAccount(signer, true);
    }
  }
  const auto bearer = RequestAuth::bearerToken(head.authorization);
  if (!signIn && head.apikey.empty() && bearer) {
    if (const auto claims = context.jwt().verify(*bearer)) {
      const std::string id = claims->value("sub").toString().toStdString();
      if (claims->value("role").toString() == "authenticated" && !id.empty()) return asAccount(id, true);
    }
  }
  try {
    const RequestAuth auth = RequestAuth::fromHeaders(head.apikey, head.authorization, context.jwt());
    if (auth.role() == "service_role") return caller;
    if (signIn) {
      caller.key = "signin@" + peer;
      caller.signIn = true;
      return caller;
    }
    if (auth.role() == "authenticated" && !auth.userId().empty()) return asAccount(auth.userId(), false);
    if (auth.role() == "anon") {
      caller.key = "anon@" + peer;
      caller.anonymous = true;
      return caller;
    }
  } catch (const std::exception&) {
    // Refused later by the route; counted as a caller without credentials until then.
  }
  caller.signIn = signIn;
  caller.key = (signIn ? "signin@" : "open@") + peer;
  return caller;
}

// Routes that take a body from a caller without a session: sign-in (the token endpoint and the
// local account page's form) and the analytics collector. Each takes a few kilobytes.
bool takesBodyWithoutSession(const std::string& path) {
  return path == "/auth/v1/token" || path == "/auth/v1/authorize/confirm" || path == "/mp/collect" ||
         path == "/debug/mp/collect";
}

// The largest body a route takes, checked against `Content-Length` before any of it is read:
// the sign-in and analytics routes' bodies are short; REST, RPC and the other JSON routes take a
// few megabytes; only a signed-in caller's (or the service key's) storage and media uploads, and
// the tests' own controls, take more. nginx refuses the same lengths before it reads a body, and
// asks bodyCheckOf below about the caller (scripts/backend).
std::size_t bodyLimitOf(const kivelo::Settings& settings, const kivelo::GatewayServer::RequestHead& head,
                        const kivelo::CallerSlots::Caller& caller) {
  if (takesBodyWithoutSession(head.path)) return settings.maxTokenBodyBytes;
  const bool upload = (head.method == "POST" && startsWith(head.path, "/storage/v1/object/") &&
                       !startsWith(head.path, "/storage/v1/object/sign/")) ||
                      (head.method == "PUT" && head.path == "/api/upload/multipart/part");
  if (upload && (caller.account || caller.key.empty())) return settings.maxBodyBytes;
  if (settings.testMode && startsWith(head.path, "/test/v1/")) return settings.maxBodyBytes;
  return settings.maxJsonBodyBytes;
}

// Whether nginx may read a request's body (GatewayServer::kBodyCheckPath), asked before it reads
// any: a caller with a session (or the service key) sends what its route takes; a caller without
// one (no key, the public key, a token that does not verify) only what nginx holds in memory,
// except on the routes made for callers without a session (and the tests' controls in test mode),
// and never a body without a length, whose size nobody knows before it has been read.
int bodyCheckOf(const kivelo::Settings& settings, const kivelo::GatewayServer::RequestHead& head,
                const kivelo::CallerSlots::Caller& caller, const std::string& bodyLength) {
  using kivelo::GatewayServer;
  const bool session = caller.account || caller.key.empty();
  const bool open = takesBodyWithoutSession(head.path) || (settings.testMode && startsWith(head.path, "/test/v1/"));
  if (bodyLength == "chunked") return session || open ? 0 : 411;
  std::size_t limit = bodyLimitOf(settings, head, caller);
  if (!session && !open) limit = std::min(limit, GatewayServer::kStrangerBodyBytes);
  char* end = nullptr;
  const unsigned long long length = std::strtoull(bodyLength.c_str(), &end, 10);
  if (*end != '\0') return 400;
  return length > limit ? 413 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kivelo;
  if (argc > 1 && std::string(argv[1]) == "print-key") return printKey(argc, argv);
  Settings settings;
  std::string error;
  if (!settings.parse(argc, argv, error)) {
    std::fprintf(stderr, "kivelo-devbackend: %s\n", error.c_str());
    return 2;
  }
  // Request bodies of megabytes come and go: each gets pages of its own, given back when it goes.
  // (By default the allocator raises this threshold to the largest block freed so far, after which
  // such bodies come from its heaps, and a burst of them stays resident long after they went.)
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);

  // Termination stopSignals are taken by one thread that stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Context context(settings);
  GatewayServer server([&context](const GatewayServer::RequestHead& head) { return callerOf(context, head); },
                       [&settings](const GatewayServer::RequestHead& head, const CallerSlots::Caller& caller) {
                         return bodyLimitOf(settings, head, caller);
                       });
  server.setBodyCheck([&settings](const GatewayServer::RequestHead& head, const CallerSlots::Caller& caller,
                                  const std::string& bodyLength) {
    return bodyCheckOf(settings, head, caller, bodyLength);
  });
  server.set_payload_max_length(settings.maxBodyBytes);
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
    std::string what = "unknown";
    try {
      std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    ApiError(500, "PGRST000", "Internal error", what).send(res);
  });
  server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return;
    if (res.status == 404) {
      ApiError(404, "PGRST125", "Invalid path specified in request URL").send(res);
    } else if (res.status == 413) {
      ApiError(413, "PGRST413", "Request body too large").send(res);
    } else if (res.status >= 400) {
      ApiError(res.status, "PGRST000", "Request could not be processed").send(res);
    }
  });
  // Server errors are worth a line in gateway.log; the query string stays out (it carries data).
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    if (res.status >= 500) {
      std::fprintf(stderr, "%s %s -> %d %s\n", req.method.c_str(), req.path.c_str(), res.status,
                   res.body.c_str());
    }
  });
  RouteRegistry::installAll(server, context);

  // Loopback only: the stand-in is never reachable from other machines.
  if (!server.bind_to_port(settings.host, settings.port)) {
    std::fprintf(stderr, "kivelo-devbackend: cannot listen on %s:%d\n", settings.host.c_str(), settings.port);
    return 1;
  }
  server.widenBacklog();
  std::thread signalThread([&server, stopSignals] {
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
  });
  signalThread.detach();
  std::printf("kivelo-devbackend listening on http://%s:%d%s\n", settings.host.c_str(), settings.port,
              settings.testMode ? " (test mode)" : "");
  std::fflush(stdout);
  server.listen_after_bind();
  return 0;
}
