/*
 * Holds the switches that test routes set and request handling reads, in one shared object guarded
 * by one mutex. Fault rules are queued by one call and used up by a matching take call, so each
 * take both answers and counts down. Held requests sleep on a condition variable until a release
 * moves a round counter on or the time limit passes. The remaining settings are plain values,
 * copied in and out under the lock so that callers never keep a reference into shared state.
 */
#include "test_controls.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace kivelo {

namespace {

// Once this many requests are stored, capturing another drops the oldest: the 1001st pushes out
// the first.
constexpr std::size_t kMaxAnalytics = 1000;

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. An empty prefix matches every text.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

}  // namespace

TestControls::TestControls() {
  // Manual runs may want short-lived sessions too (to watch the client refresh).
  if (const char* value = std::getenv("KIVELO_BACKEND_ACCESS_TOKEN_SECONDS"); value != nullptr) {
    // Text that doesn't start with a number gives 0, which the next check rejects, so the default
    // stays.
    const int seconds = std::atoi(value);
    if (seconds > 0) _accessTokenSeconds = seconds;
  }
}

TestControls& TestControls::shared() {
  // Built on the first call, which is when the environment variable is read; C++ makes this
  // initialisation thread-safe.
  static TestControls instance;
  return instance;
}

void TestControls::failNextParts(int count, int status) {
  std::lock_guard lock(_mutex);
  // Replaces what is left of an earlier count rather than adding to it; 0 turns the fault off.
  _partFailures = count;
  _partFailureStatus = status;
}

std::optional<int> TestControls::takePartFailure() {
  std::lock_guard lock(_mutex);
  if (_partFailures <= 0) return std::nullopt;
  --_partFailures;
  return _partFailureStatus;
}

void TestControls::setDelay(int ms, const std::string& pathPrefix) {
  std::lock_guard lock(_mutex);
  _delayMs = ms;
  _delayPrefix = pathPrefix;
}

int TestControls::delayFor(const std::string& path) const {
  std::lock_guard lock(_mutex);
  // Only the number is returned, so the caller sleeps without holding the mutex.
  return _delayMs > 0 && startsWith(path, _delayPrefix) ? _delayMs : 0;
}

void TestControls::failOnce(const std::string& method, const std::string& pathPrefix, int status, int count) {
  std::lock_guard lock(_mutex);
  _failures.push_back({method, pathPrefix, status, count});
}

std::optional<int> TestControls::takeFailure(const std::string& method, const std::string& path) {
  std::lock_guard lock(_mutex);
  // The oldest matching rule wins. With a rule of 503 for two requests queued before one of 500,
  // matching requests get 503, 503, 500.
  for (auto it = _failures.begin(); it != _failures.end(); ++it) {
    if ((it->method.empty() || it->method == method) && startsWith(path, it->pathPrefix)) {
      // Copied first because the erase below destroys the rule.
      const int status = it->status;
      if (--it->count <= 0) _failures.erase(it);
      return status;
    }
  }
  return std::nullopt;
}

void TestControls::loseAnswers(const std::string& method, const std::string& pathPrefix, int count) {
  std::lock_guard lock(_mutex);
  _lostAnswers.push_back({method, pathPrefix, 0, count});
}

bool TestControls::takeLostAnswer(const std::string& method, const std::string& path) {
  std::lock_guard lock(_mutex);
  for (auto it = _lostAnswers.begin(); it != _lostAnswers.end(); ++it) {
    if ((it->method.empty() || it->method == method) && startsWith(path, it->pathPrefix)) {
      if (--it->count <= 0) _lostAnswers.erase(it);
      return true;
    }
  }
  return false;
}

void TestControls::hold(const void* request, std::optional<int> status) {
  std::lock_guard lock(_mutex);
  if (status) {
    _held[request] = *status;
  } else {
    // Requests are keyed by address, and a later request can reuse one, so an old entry must not
    // survive to fail it.
    _held.erase(request);
  }
}

std::optional<int> TestControls::takeHeld(const void* request) {
  std::lock_guard lock(_mutex);
  if (_held.empty()) return std::nullopt;
  const auto it = _held.find(request);
  if (it == _held.end()) return std::nullopt;
  const int status = it->second;
  _held.erase(it);
  return status;
}

void TestControls::holdAnswers(const std::string& method, const std::string& pathPrefix) {
  std::lock_guard lock(_mutex);
  // The round stays the same, so requests already waiting under the previous rule keep waiting.
  _holdRule = HoldRule{method, pathPrefix};
}

void TestControls::releaseAnswers() {
  {
    std::lock_guard lock(_mutex);
    _holdRule.reset();
    ++_holdRound;
  }
  _holdReleased.notify_all();
}

void TestControls::waitWhileHeld(const std::string& method, const std::string& path) {
  std::unique_lock lock(_mutex);
  if (!_holdRule || !startsWith(path, _holdRule->pathPrefix) ||
      (!_holdRule->method.empty() && _holdRule->method != method))
    return;
  // Waiters compare rounds instead of checking for a rule. If one enters at round 4 and a release
  // is followed at once by a new rule, it still sees 5 and goes on.
  const std::uint64_t round = _holdRound;
  ++_waitingUnderHold;
  // The mutex is given up while waiting, so other requests and the release can get in.
  _holdReleased.wait_for(lock, std::chrono::seconds(kMaxHoldSeconds), [&] { return _holdRound != round; });
  --_waitingUnderHold;
}

int TestControls::heldCount() const {
  std::lock_guard lock(_mutex);
  return _waitingUnderHold;
}

void TestControls::clearFaults() {
  {
    std::lock_guard lock(_mutex);
    _partFailures = 0;
    _delayMs = 0;
    _delayPrefix.clear();
    _failures.clear();
    _lostAnswers.clear();
    _held.clear();
  }
  // Called after the block above ends because it locks the same non-recursive mutex; calling it
  // inside would deadlock.
  releaseAnswers();
}

void TestControls::captureAnalytics(const QJsonObject& request) {
  std::lock_guard lock(_mutex);
  _analytics.push_back(request);
  while (_analytics.size() > kMaxAnalytics) _analytics.pop_front();
}

QJsonArray TestControls::analytics() const {
  std::lock_guard lock(_mutex);
  QJsonArray out;
  for (const auto& request : _analytics) out.append(request);
  return out;
}

void TestControls::clearAnalytics() {
  std::lock_guard lock(_mutex);
  _analytics.clear();
}

TestControls::ReleaseVersions TestControls::releaseVersions() const {
  std::lock_guard lock(_mutex);
  return _release;
}

void TestControls::setReleaseVersions(const ReleaseVersions& versions) {
  std::lock_guard lock(_mutex);
  _release = versions;
}

std::string TestControls::releaseFeed() const {
  std::lock_guard lock(_mutex);
  return _releaseFeed;
}

void TestControls::setReleaseFeed(std::string feed) {
  std::lock_guard lock(_mutex);
  _releaseFeed = std::move(feed);
}

std::optional<TestControls::ReleaseFile> TestControls::releaseFile(const std::string& name) const {
  std::lock_guard lock(_mutex);
  const auto found = _releaseFiles.find(name);
  if (found == _releaseFiles.end()) return std::nullopt;
  // Returns a copy, so replacing the file later doesn't disturb a response in progress.
  return found->second;
}

void TestControls::setReleaseFile(const std::string& name, ReleaseFile file) {
  std::lock_guard lock(_mutex);
  _releaseFiles[name] = std::move(file);
}

int TestControls::accessTokenSeconds() const {
  std::lock_guard lock(_mutex);
  return _accessTokenSeconds;
}

int TestControls::authCodeSeconds() const {
  std::lock_guard lock(_mutex);
  return _authCodeSeconds;
}

int TestControls::refreshReuseSeconds() const {
  std::lock_guard lock(_mutex);
  return _refreshReuseSeconds;
}

void TestControls::setLifetimes(std::optional<int> accessTokenSeconds, std::optional<int> authCodeSeconds,
                                std::optional<int> refreshReuseSeconds) {
  std::lock_guard lock(_mutex);
  // An absent value keeps the current lifetime, while a present 0 is stored as 0.
  if (accessTokenSeconds) _accessTokenSeconds = *accessTokenSeconds;
  if (authCodeSeconds) _authCodeSeconds = *authCodeSeconds;
  if (refreshReuseSeconds) _refreshReuseSeconds = *refreshReuseSeconds;
}

int TestControls::statementTimeoutMs() const {
  std::lock_guard lock(_mutex);
  return _statementTimeoutMs;
}

void TestControls::setStatementTimeoutMs(int ms) {
  std::lock_guard lock(_mutex);
  _statementTimeoutMs = ms;
}

std::size_t TestControls::partSize() const {
  std::lock_guard lock(_mutex);
  return _partSize;
}

void TestControls::setPartSize(std::size_t bytes) {
  std::lock_guard lock(_mutex);
  _partSize = bytes;
}

}  // namespace kivelo
