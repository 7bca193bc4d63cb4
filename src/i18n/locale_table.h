#pragma once

#include <span>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "i18n/app_locale.h"

namespace kivelo {

class LookupResult;
class TextArg;

// One piece of a pre-split template: a literal (param < 0) or the parameter at that index.
struct TextPiece {
  const char16_t* text;
  qsizetype length;
  int param;
};

// One key's entry in a locale's table: a plain text, or (pieces != nullptr) a template.
struct TranslationEntry {
  const char16_t* text;
  qsizetype length;
  const TextPiece* pieces;
  int pieceCount;
};

// One key of the shared key list: its dotted path and, for a text function, its parameters.
struct TranslationKey {
  const char16_t* path;
  qsizetype length;
  const char16_t* const* params;
  int paramCount;
};

// The constant table of one locale: one entry per key, in the shared key order. The tables are
// generated from the data files and live for the whole program.
struct LocaleTable {
  AppLocale locale;
  const TranslationEntry* entries;

  static int keyCount();
  static QString keyPath(int index);
  static QStringList parameterNames(int index);

  // The plain text of key `index`, answered as the stored constant without copying it.
  QString text(int index) const;
  // The template of key `index` with `args` (in parameter order) put in their places.
  QString format(int index, std::span<const TextArg* const> args) const;
  // Exact, case-sensitive comparison with the keys in table order; nothing on a miss.
  LookupResult lookup(QStringView path) const;
};

}  // namespace kivelo
