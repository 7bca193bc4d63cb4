#pragma once

#include <initializer_list>
#include <span>

#include <QString>
#include <QStringList>

#include "i18n/text_arg.h"

namespace kivelo {

struct LocaleTable;

// An argument passed by name to a text function.
struct NamedTextArg {
  QString name;
  TextArg value;
};

// The text function of one key in one locale, as the key-path lookup hands it out. Holds no
// state beyond which table and key it stands for, so every copy behaves the same.
class TextFunction {
 public:
  TextFunction(const LocaleTable* table, int index) : _table(table), _index(index) {}

  QString keyPath() const;
  // The names the call must give, in the order of their first use in the base text.
  QStringList parameterNames() const;

  // Builds the text. Each parameter must be given exactly once and nothing else may be given;
  // otherwise throws TextArgumentError and builds nothing.
  QString operator()(std::initializer_list<NamedTextArg> args) const;
  QString call(std::span<const NamedTextArg> args) const;

 private:
  const LocaleTable* _table;
  int _index;
};

}  // namespace kivelo
