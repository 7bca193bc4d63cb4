#pragma once

#include <stdexcept>
#include <string>

namespace kivelo {

// A text function was called with a missing, unknown or repeated argument name. Thrown before
// any text is built.
class TextArgumentError : public std::invalid_argument {
 public:
  explicit TextArgumentError(const std::string& message) : std::invalid_argument(message) {}
};

}  // namespace kivelo
