/*
 * Lends connections, opening them on demand up to _maxSize; _open counts lent and idle ones
 * together.
 */
#include "db_pool.h"

#include "db_error.h"

namespace kivelo {

DbPool::DbPool(std::string uri, int maxSize) : _uri(std::move(uri)), _maxSize(maxSize) {}

DbPool::Lease::~Lease() {
  if (_pool != nullptr) _pool->release(std::move(_conn));
}

DbPool::Lease DbPool::acquire() {
  std::unique_lock lock(_mutex);
  _available.wait(lock, [this] { return !_idle.empty() || _open < _maxSize; });
  if (!_idle.empty()) {
    auto conn = std::move(_idle.back());
    _idle.pop_back();
    return Lease(*this, std::move(conn));
  }
  // The place is reserved before unlocking, so others can use the pool during a slow connect
  // without exceeding the limit.
  ++_open;
  lock.unlock();
  try {
    return Lease(*this, std::make_unique<DbConnection>(_uri));
  } catch (...) {
    lock.lock();
    --_open;
    _available.notify_one();
    throw;
  }
}

void DbPool::release(std::unique_ptr<DbConnection> conn) {
  std::lock_guard lock(_mutex);
  if (conn && conn->healthy()) {
    _idle.push_back(std::move(conn));
  } else {
    // A broken or discarded connection gives up its place, so a waiting acquire may open a new
    // one.
    --_open;
  }
  _available.notify_one();
}

}  // namespace kivelo
