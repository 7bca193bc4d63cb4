/*
 * Answers whether an id is a UUID and, by a database query, whether a user belongs to a group.
 */
#include "group_access.h"

#include <QUuid>

#include "db_pool.h"
#include "request_transaction.h"

namespace kivelo {

bool GroupAccess::isUuid(const std::string& text) {
  // The length admits only the hyphenated form without braces; the all-zero UUID counts as null
  // and is refused.
  return text.size() == 36 && !QUuid::fromString(QString::fromStdString(text)).isNull();
}

bool GroupAccess::isLiveMember(DbPool& pool, const std::string& userId, const std::string& groupId) {
  // Other text would make the query's uuid casts fail.
  if (!isUuid(userId) || !isUuid(groupId)) return false;
  RequestTransaction tx(pool, RequestAuth::service());
  const auto rows = tx.exec(
      "select exists (select 1 from public.users u"
      " join public.groups g on g.id = u.group_id and g.deleted_at is null"
      " where u.user_id = $1::uuid and u.group_id = $2::uuid and u.deleted_at is null)",
      {userId, groupId});
  tx.commit();
  return rows.text(0, 0) == "t";
}

}  // namespace kivelo
