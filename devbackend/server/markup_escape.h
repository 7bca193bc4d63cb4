#pragma once

#include <string>

namespace kivelo {

// Escapes text for use inside HTML or XML element content and quoted attribute values.
std::string escapeMarkup(const std::string& text);

}  // namespace kivelo
