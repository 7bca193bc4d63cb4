#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace kivelo {

// Who may have how many requests served at once. The database pool and the server's workers are
// shared by every household; without bounds one member's burst of slow calls, or a stranger's with
// only the public key, would take them all and make everyone else wait.
//
// A request is admitted once nginx has handed it over whole, and holds its slot until its answer
// is ready. One account (a download through a signed URL counts as the account that signed it),
// the public key from one address, and the requests without credentials from one address (pages,
// signed URLs no account signed) each have kPerCaller at once; every public-key call together
// kAnonymous; all callers kTotal, of which a caller that already has a request running may take no
// more than kTotal - kReserve, so someone with nothing running still finds room. The service key
// is not bounded. (How many requests one address sends at once, and how fast it signs in, nginx
// bounds before they get here.)
//
// Signing in (the token endpoint's code exchange and refresh) has kSignIn slots of its own that no
// other call takes: slow public-key calls, or a busy household, never make a member's sign-in or
// session refresh wait.
//
// A request that finds no room waits its turn. Waiters are bounded (per caller and in all); beyond
// that the answer is 503 at once, and a waiter still waiting after kWait gets 504.
class CallerSlots {
 public:
  static constexpr int kPerCaller = 4;
  static constexpr int kAnonymous = 4;
  static constexpr int kTotal = 16;
  static constexpr int kReserve = 4;
  static constexpr int kSignIn = 8;
  static constexpr int kWaitersPerCaller = 32;
  static constexpr int kWaiters = 256;
  static constexpr std::chrono::seconds kWait{10};

  using Clock = std::chrono::steady_clock;

  struct Caller {
    std::string key;   // empty: not bounded (the service key)
    std::string peer;  // the caller's address
    bool anonymous = false;
    bool account = false;  // a signed-in account (`owner` names it)
    std::string owner;     // the account's key, whichever of its keys the slots count against
    bool signIn = false;  // counted against the sign-in slots only
  };

  class Slot {
   public:
    Slot() = default;
    Slot(CallerSlots* owner, Caller caller) : _owner(owner), _caller(std::move(caller)) {}
    Slot(Slot&& other) noexcept : _owner(other._owner), _caller(std::move(other._caller)) { other._owner = nullptr; }
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

   private:
    CallerSlots* _owner = nullptr;
    Caller _caller;
  };

  // What became of a request: admitted (status 0, a slot), or refused with 503 (no room to wait)
  // or 504 (waited kWait in vain). Called at once or later, on whatever thread frees the room.
  using Outcome = std::function<void(Slot slot, int status)>;

  static CallerSlots& shared();

  void admit(const Caller& caller, Outcome outcome);
  // Refuses the waiters whose time is up; called a few times a second.
  void expire(Clock::time_point now);
  // Refuses every waiter (server shut-down).
  void refuseAll();

  // Test and diagnostic figures.
  int running() const;
  int waiting() const;

 private:
  struct Waiter {
    Caller caller;
    Outcome outcome;
    Clock::time_point deadline;
  };
  bool admissibleLocked(const Caller& caller) const;
  void takeLocked(const Caller& caller);
  void release(const Caller& caller);
  static int countOf(const std::map<std::string, int>& counts, const std::string& key);

  mutable std::mutex _mutex;
  std::map<std::string, int> _held;
  int _anonymousHeld = 0;
  int _total = 0;
  int _signInHeld = 0;
  std::list<Waiter> _waiters;
  std::map<std::string, int> _waitingByCaller;
};

}  // namespace kivelo
