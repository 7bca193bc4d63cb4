#pragma once

#include <concepts>
#include <type_traits>

#include <QString>
#include <QStringView>

namespace kivelo {

// One argument of a text function: a text, inserted unchanged, or a whole number, inserted as
// plain decimal digits (no grouping, no locale digits). There is deliberately no default
// constructor: a typed accessor's argument struct with a field left out does not compile.
class TextArg {
 public:
  TextArg(const QString& text) : _text(text) {}
  TextArg(QStringView text) : _text(text.toString()) {}
  TextArg(const char16_t* text) : _text(QString::fromUtf16(text)) {}
  TextArg(const char* utf8) : _text(QString::fromUtf8(utf8)) {}

  template <typename T>
    requires std::integral<T> && (!std::same_as<T, bool>) && (!std::same_as<T, char>) &&
             (!std::same_as<T, wchar_t>) && (!std::same_as<T, char8_t>) &&
             (!std::same_as<T, char16_t>) && (!std::same_as<T, char32_t>)
  TextArg(T number) {
    if constexpr (std::is_signed_v<T>) {
      _text = QString::number(static_cast<qlonglong>(number));
    } else {
      _text = QString::number(static_cast<qulonglong>(number));
    }
  }

  const QString& text() const { return _text; }

 private:
  QString _text;
};

}  // namespace kivelo
