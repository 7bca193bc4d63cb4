#pragma once

#include <variant>

#include <QString>

#include "i18n/text_function.h"

namespace kivelo {

// What a key-path lookup answers: nothing (the path is no key), a text, or a text function.
class LookupResult {
 public:
  LookupResult() = default;
  explicit LookupResult(QString text) : _value(std::move(text)) {}
  explicit LookupResult(TextFunction function) : _value(function) {}

  bool isNone() const { return std::holds_alternative<std::monostate>(_value); }
  bool isText() const { return std::holds_alternative<QString>(_value); }
  bool isFunction() const { return std::holds_alternative<TextFunction>(_value); }
  explicit operator bool() const { return !isNone(); }

  // The text of a plain key; empty for anything else.
  QString text() const;
  // The text function of a key with arguments; only valid when isFunction().
  const TextFunction& function() const { return std::get<TextFunction>(_value); }

 private:
  std::variant<std::monostate, QString, TextFunction> _value;
};

}  // namespace kivelo
