/*
 * Counts running requests against the limits and parks those without room in one list, oldest
 * first. A Slot carries its count: when it is destroyed or overwritten, release gives the count
 * back and offers the room to the waiters. The mutex guards the counters and the list, but
 * outcomes are called after it is let go, since an outcome may drop its Slot at once and so enter
 * release, which takes the same mutex.
 */
#include "caller_slots.h"

#include <utility>
#include <vector>

namespace kivelo {

namespace {

// Erasing a key at zero keeps the map to callers that still count; countOf reads a missing key as
// 0.
void decrement(std::map<std::string, int>& counts, const std::string& key) {
  const auto it = counts.find(key);
  if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

CallerSlots& CallerSlots::shared() {
  static CallerSlots instance;
  return instance;
}

CallerSlots::Slot& CallerSlots::Slot::operator=(Slot&& other) noexcept {
  if (this != &other) {
    // The slot held so far is given back first, or its count would never come down.
    if (_owner != nullptr) _owner->release(_caller);
    _owner = other._owner;
    _caller = std::move(other._caller);
    other._owner = nullptr;
  }
  return *this;
}

CallerSlots::Slot::~Slot() {
  if (_owner != nullptr) _owner->release(_caller);
}

int CallerSlots::countOf(const std::map<std::string, int>& counts, const std::string& key) {
  const auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

bool CallerSlots::admissibleLocked(const Caller& caller) const {
  if (caller.signIn) return _signInHeld < kSignIn;
  const int own = countOf(_held, caller.key);
  // With _total at 12, a caller holding one slot must wait (12 < 16 - 4 fails), while one holding
  // none still gets in (12 < 16).
  return own < kPerCaller && (!caller.anonymous || _anonymousHeld < kAnonymous) &&
         _total < (own == 0 ? kTotal : kTotal - kReserve);
}

void CallerSlots::takeLocked(const Caller& caller) {
  if (caller.signIn) {
    ++_signInHeld;
    return;
  }
  ++_held[caller.key];
  if (caller.anonymous) ++_anonymousHeld;
  ++_total;
}

void CallerSlots::admit(const Caller& caller, Outcome outcome) {
  if (caller.key.empty()) {
    // An ownerless Slot releases nothing, which matches nothing having been counted here.
    outcome(Slot(), 0);
    return;
  }
  int refusal = 0;
  {
    std::lock_guard lock(_mutex);
    // Earlier waiters of the same caller go first, so a caller's requests keep their order.
    if (countOf(_waitingByCaller, caller.key) == 0 && admissibleLocked(caller)) {
      takeLocked(caller);
    } else if (countOf(_waitingByCaller, caller.key) >= kWaitersPerCaller ||
               static_cast<int>(_waiters.size()) >= kWaiters) {
      refusal = 503;
    } else {
      ++_waitingByCaller[caller.key];
      _waiters.push_back(Waiter{caller, std::move(outcome), Clock::now() + kWait});
      return;
    }
  }
  if (refusal != 0) {
    outcome(Slot(), refusal);
  } else {
    outcome(Slot(this, caller), 0);
  }
}

void CallerSlots::release(const Caller& caller) {
  std::vector<Waiter> admitted;
  {
    std::lock_guard lock(_mutex);
    if (caller.signIn) {
      --_signInHeld;
    } else {
      decrement(_held, caller.key);
      if (caller.anonymous) --_anonymousHeld;
      --_total;
    }
    // The whole list is tried, not just its head, so a waiter whose caller is at its own limit
    // doesn't hold up others. Counts are taken at once, so the next waiter is judged with this one
    // included.
    for (auto it = _waiters.begin(); it != _waiters.end();) {
      if (admissibleLocked(it->caller)) {
        takeLocked(it->caller);
        decrement(_waitingByCaller, it->caller.key);
        admitted.push_back(std::move(*it));
        it = _waiters.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outcomes must not throw: release runs inside Slot's noexcept destructor and move assignment.
  for (auto& waiter : admitted) waiter.outcome(Slot(this, waiter.caller), 0);
}

void CallerSlots::expire(Clock::time_point now) {
  std::vector<Waiter> late;
  {
    std::lock_guard lock(_mutex);
    for (auto it = _waiters.begin(); it != _waiters.end();) {
      if (it->deadline <= now) {
        decrement(_waitingByCaller, it->caller.key);
        late.push_back(std::move(*it));
        it = _waiters.erase(it);
      } else {
        ++it;
      }
    }
  }
  // A waiter held no slot, so its leaving frees no room to hand on.
  for (auto& waiter : late) waiter.outcome(Slot(), 504);
}

void CallerSlots::refuseAll() {
  std::list<Waiter> all;
  {
    std::lock_guard lock(_mutex);
    all.swap(_waiters);
    _waitingByCaller.clear();
  }
  for (auto& waiter : all) waiter.outcome(Slot(), 503);
}

int CallerSlots::running() const {
  std::lock_guard lock(_mutex);
  // Anonymous requests are already part of _total.
  return _total + _signInHeld;
}

int CallerSlots::waiting() const {
  std::lock_guard lock(_mutex);
  return static_cast<int>(_waiters.size());
}

}  // namespace kivelo
