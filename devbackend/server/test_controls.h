#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kivelo {

// Process-wide state that tests steer through /test/v1/ (test mode only): injected faults and
// delays, the captured analytics requests, the release feed's versions and the lifetimes of codes
// and tokens. Every member is safe to use from the server's worker threads.
class TestControls {
 public:
  static TestControls& shared();

  // The next `count` part uploads of the media worker answer `status`.
  void failNextParts(int count, int status);
  std::optional<int> takePartFailure();

  // Answers to requests whose path starts with `pathPrefix` ("" = all) wait `ms` first.
  void setDelay(int ms, const std::string& pathPrefix);
  int delayFor(const std::string& path) const;

  // The next request with this method ("" = any) and path prefix answers `status`, once, or the
  // next `count` such requests.
  void failOnce(const std::string& method, const std::string& pathPrefix, int status, int count = 1);
  std::optional<int> takeFailure(const std::string& method, const std::string& path);

  // The next request with this method ("" = any) and path prefix (the next `count` of them) is
  // handled as usual, its writes committed, and then its answer is lost: the caller sees its
  // connection closed without a byte of the answer (see loseAnswer in test_control_routes.cpp).
  void loseAnswers(const std::string& method, const std::string& pathPrefix, int count = 1);
  bool takeLostAnswer(const std::string& method, const std::string& path);

  // A failure taken for a request whose body is not read yet waits for its handler, so the
  // connection stays usable: `hold` files it (or clears a stale one) under the request object,
  // `takeHeld` hands it out once. Every handler asks (guarded(), serviced()).
  void hold(const void* request, std::optional<int> status);
  std::optional<int> takeHeld(const void* request);

  // Requests with this method ("" = any) and path prefix wait before they are handled until
  // releaseAnswers() or clearFaults(), at most kMaxHoldSeconds: a test acts while an answer is
  // outstanding, for as long as it needs and no longer. One rule at a time; a new one replaces it.
  static constexpr int kMaxHoldSeconds = 60;
  void holdAnswers(const std::string& method, const std::string& pathPrefix);
  void releaseAnswers();
  // Waits while the rule matches; called before every request but the test controls.
  void waitWhileHeld(const std::string& method, const std::string& path);
  // How many requests wait under the rule now.
  int heldCount() const;

  // Clears faults, delays and held answers (not captures, versions or lifetimes).
  void clearFaults();

  // What the analytics collect endpoint received, oldest first; bounded.
  void captureAnalytics(const QJsonObject& request);
  QJsonArray analytics() const;
  void clearAnalytics();

  struct ReleaseVersions {
    std::string windows = "1.0.0";
    std::string other = "1.0.0";
  };
  ReleaseVersions releaseVersions() const;
  void setReleaseVersions(const ReleaseVersions& versions);
  // A whole feed document served instead of the generated one; empty: the generated one.
  std::string releaseFeed() const;
  void setReleaseFeed(std::string feed);
  // A file served under /releases/files/<name>. With cutAfter, the response announces the whole
  // size but the connection drops after that many bytes.
  struct ReleaseFile {
    std::string content;
    std::optional<std::size_t> cutAfter;
  };
  std::optional<ReleaseFile> releaseFile(const std::string& name) const;
  void setReleaseFile(const std::string& name, ReleaseFile file);

  int accessTokenSeconds() const;
  int authCodeSeconds() const;
  // How long a refresh token that was just replaced still works (the hosted service's window).
  int refreshReuseSeconds() const;
  void setLifetimes(std::optional<int> accessTokenSeconds, std::optional<int> authCodeSeconds,
                    std::optional<int> refreshReuseSeconds = std::nullopt);

  // How long one database statement of a request may run (milliseconds).
  int statementTimeoutMs() const;
  void setStatementTimeoutMs(int ms);

  std::size_t partSize() const;
  void setPartSize(std::size_t bytes);

 private:
  TestControls();

  struct Failure {
    std::string method;
    std::string pathPrefix;
    int status;
    int count;
  };

  mutable std::mutex _mutex;
  int _partFailures = 0;
  int _partFailureStatus = 503;
  int _delayMs = 0;
  std::string _delayPrefix;
  std::vector<Failure> _failures;
  std::vector<Failure> _lostAnswers;  // status unused
  std::map<const void*, int> _held;
  struct HoldRule {
    std::string method;
    std::string pathPrefix;
  };
  std::optional<HoldRule> _holdRule;
  std::uint64_t _holdRound = 0;
  int _waitingUnderHold = 0;
  std::condition_variable _holdReleased;
  std::deque<QJsonObject> _analytics;
  ReleaseVersions _release;
  std::string _releaseFeed;
  std::map<std::string, ReleaseFile> _releaseFiles;
  int _accessTokenSeconds = 3600;
  int _authCodeSeconds = 300;
  int _refreshReuseSeconds = 10;
  int _statementTimeoutMs = 8000;
  std::size_t _partSize = 5u * 1024u * 1024u;
};

}  // namespace kivelo
