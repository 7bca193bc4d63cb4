#pragma once

#include <string>
#include <utility>
#include <vector>

#include "rest_query.h"

namespace kivelo {

// Parses the REST layer's query-string grammar. Only shapes are checked here; names are checked
// against the catalog when the statement is built. Malformed input throws ApiError (400).
class RestQueryParser {
 public:
  // `params`: decoded query parameters in their order.
  static RestQuery parse(const std::vector<std::pair<std::string, std::string>>& params);

  static std::vector<SelectItem> parseSelect(const std::string& text);
  static std::vector<OrderTerm> parseOrder(const std::string& text);
  // `value` of a filter parameter: `[not.]op.operand`.
  static Condition parseFilter(const std::string& column, const std::string& value);
  // `(a.eq.1,or(b.is.null,c.gt.2))` of an `or`/`and` parameter.
  static Condition parseLogic(bool isOr, bool negate, const std::string& text, int depth = 0);

  // Refuses (400) filters whose cost the caller controls and which the client never needs:
  // regular expressions (`match`, `imatch`: a pattern can backtrack for as long as the statement
  // may run) and `like`/`ilike` patterns longer than kMaxPatternLength. Not applied to the service key.
  static constexpr std::size_t kMaxPatternLength = 1000;
  static void requireAffordable(const RestQuery& query);
};

}  // namespace kivelo
