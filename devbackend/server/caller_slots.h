#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

namespace kivelo {

// How many database transactions one signed-in account may hold at once. The pool is shared by
// every household; without a bound, one member's burst of slow calls would take every connection
// and make everyone else wait. Calls over the bound wait for one of the caller's own to end (they
// hold a server thread, not a connection) and fail as the hosted REST layer does when no connection
// comes in time (504, PGRST003). Service and anonymous calls are not bounded here.
class CallerSlots {
 public:
  static constexpr int kPerCaller = 4;
  static constexpr std::chrono::seconds kWait{20};

  static CallerSlots& shared();

  class Slot {
   public:
    Slot() = default;
    Slot(CallerSlots* owner, std::string caller) : _owner(owner), _caller(std::move(caller)) {}
    Slot(Slot&& other) noexcept : _owner(other._owner), _caller(std::move(other._caller)) { other._owner = nullptr; }
    Slot& operator=(Slot&&) = delete;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

   private:
    CallerSlots* _owner = nullptr;
    std::string _caller;
  };

  // An empty caller takes no slot. Throws ApiError when none frees up in time.
  Slot acquire(const std::string& caller);

 private:
  void release(const std::string& caller);

  std::mutex _mutex;
  std::condition_variable _freed;
  std::map<std::string, int> _held;
};

}  // namespace kivelo
