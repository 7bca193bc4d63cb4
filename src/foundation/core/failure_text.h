#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace kivelo {

// A layer above whose failures have a text of the client's own for the member (translated, not
// the technical message) registers how to tell it; Exception::textOf asks the readers first.
// Readers are registered once, at start, and never removed.
using FailureTextReader = std::optional<QString> (*)(const std::exception &error);
bool registerFailureTextReader(FailureTextReader reader);

} // namespace kivelo
