#include "caller_slots.h"

#include "api_error.h"

namespace kivelo {

CallerSlots& CallerSlots::shared() {
  static CallerSlots instance;
  return instance;
}

CallerSlots::Slot::~Slot() {
  if (_owner != nullptr) _owner->release(_caller);
}

CallerSlots::Slot CallerSlots::acquire(const std::string& caller) {
  if (caller.empty()) return Slot();
  std::unique_lock lock(_mutex);
  const bool free = _freed.wait_for(lock, kWait, [&] {
    const auto it = _held.find(caller);
    return it == _held.end() || it->second < kPerCaller;
  });
  if (!free) {
    throw ApiError(504, "PGRST003", "Timed out acquiring connection from connection pool.");
  }
  ++_held[caller];
  return Slot(this, caller);
}

void CallerSlots::release(const std::string& caller) {
  {
    std::lock_guard lock(_mutex);
    const auto it = _held.find(caller);
    if (it != _held.end() && --it->second <= 0) _held.erase(it);
  }
  _freed.notify_all();
}

}  // namespace kivelo
