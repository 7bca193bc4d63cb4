#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db_connection.h"

namespace kivelo {

// A bounded pool of connections shared by the server's worker threads.
class DbPool {
 public:
  DbPool(std::string uri, int maxSize);

  // A borrowed connection; it goes back to the pool when the lease ends, unless it broke.
  class Lease {
   public:
    Lease(DbPool& pool, std::unique_ptr<DbConnection> conn) : _pool(&pool), _conn(std::move(conn)) {}
    Lease(Lease&& other) noexcept : _pool(other._pool), _conn(std::move(other._conn)) {
      other._pool = nullptr;
    }
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    DbConnection& operator*() { return *_conn; }
    DbConnection* operator->() { return _conn.get(); }
    // Drops the connection instead of returning it (e.g. after an error left it unusable).
    void discard() { _conn.reset(); }

   private:
    DbPool* _pool;
    std::unique_ptr<DbConnection> _conn;
  };

  Lease acquire();  // throws DbError when no connection can be made

 private:
  void release(std::unique_ptr<DbConnection> conn);

  std::string _uri;
  int _maxSize;
  int _open = 0;
  std::vector<std::unique_ptr<DbConnection>> _idle;
  std::mutex _mutex;
  std::condition_variable _available;
};

}  // namespace kivelo
