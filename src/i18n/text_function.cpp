/*
 * Turns a call with named arguments into the positional list that `LocaleTable::format` expects.
 * Names are checked against the key's parameters first, and a mismatch throws before formatting
 * starts.
 */
#include "i18n/text_function.h"

#include <vector>

#include "i18n/locale_table.h"
#include "i18n/text_argument_error.h"

namespace kivelo {

namespace {

std::string describe(const QString& path, const QStringList& expected, std::span<const NamedTextArg> given) {
  QStringList names;
  for (const NamedTextArg& arg : given) names.append(arg.name);
  return QStringLiteral("%1 takes (%2), was given (%3)")
      .arg(path, expected.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")))
      .toStdString();
}

}  // namespace

QString TextFunction::keyPath() const { return LocaleTable::keyPath(_index); }

QStringList TextFunction::parameterNames() const { return LocaleTable::parameterNames(_index); }

QString TextFunction::operator()(std::initializer_list<NamedTextArg> args) const {
  return call(std::span<const NamedTextArg>(args.begin(), args.size()));
}

QString TextFunction::call(std::span<const NamedTextArg> args) const {
  const QStringList names = parameterNames();
  // One slot per parameter, null until filled. With the parameters (name, count), the arguments
  // count = 3 and name = "Bo" end up as "Bo", 3.
  std::vector<const TextArg*> ordered(names.size(), nullptr);
  bool ok = args.size() == ordered.size();
  for (const NamedTextArg& arg : args) {
    const qsizetype at = names.indexOf(arg.name);
    // A filled slot means a repeated name. Equal counts with no unknown or repeated name leave no
    // slot null, which `format` relies on.
    if (at < 0 || ordered[at]) {
      ok = false;
      break;
    }
    ordered[at] = &arg.value;
  }
  if (!ok) throw TextArgumentError(describe(keyPath(), names, args));
  return _table->format(_index, ordered);
}

}  // namespace kivelo
