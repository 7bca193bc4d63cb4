#pragma once

#include <string>

namespace kivelo {

class DbPool;

// Who may touch a group's stored files: accounts with a live member row in that group.
class GroupAccess {
 public:
  // False for ids that are not UUIDs.
  static bool isLiveMember(DbPool& pool, const std::string& userId, const std::string& groupId);
  static bool isUuid(const std::string& text);
};

}  // namespace kivelo
