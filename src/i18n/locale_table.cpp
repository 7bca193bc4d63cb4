/*
 * Reads a locale's constant table by key index, either directly or through a search by dotted
 * path. The key list is shared by all locales, so one index selects the same key in
 * `kTranslationKeys` and in `entries`. Indexes are not range-checked here; they must lie below
 * `keyCount()`.
 */
#include "i18n/locale_table.h"

#include "i18n/generated/translation_keys.h"
#include "i18n/lookup_result.h"
#include "i18n/text_arg.h"

namespace kivelo {

namespace {

// The string points at the given characters without owning them, so they must outlive it and its
// copies.
QString rawString(const char16_t* text, qsizetype length) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text), length);
}

}  // namespace

int LocaleTable::keyCount() { return kTranslationKeyCount; }

QString LocaleTable::keyPath(int index) {
  const TranslationKey& key = kTranslationKeys[index];
  return rawString(key.path, key.length);
}

QStringList LocaleTable::parameterNames(int index) {
  const TranslationKey& key = kTranslationKeys[index];
  QStringList names;
  for (int i = 0; i < key.paramCount; ++i) names.append(QString::fromUtf16(key.params[i]));
  return names;
}

QString LocaleTable::text(int index) const {
  const TranslationEntry& entry = entries[index];
  return rawString(entry.text, entry.length);
}

// Measures first and then appends, so the result is allocated once. The pieces "Hi ", parameter 0
// and "!" with the argument "Bo" reserve 3 + 2 + 1 = 6 characters. `args` must hold a non-null
// entry for every parameter index the pieces use.
QString LocaleTable::format(int index, std::span<const TextArg* const> args) const {
  const TranslationEntry& entry = entries[index];
  qsizetype size = 0;
  for (int i = 0; i < entry.pieceCount; ++i) {
    const TextPiece& piece = entry.pieces[i];
    size += piece.param < 0 ? piece.length : args[piece.param]->text().size();
  }
  QString result;
  result.reserve(size);
  for (int i = 0; i < entry.pieceCount; ++i) {
    const TextPiece& piece = entry.pieces[i];
    if (piece.param < 0) {
      result.append(reinterpret_cast<const QChar*>(piece.text), piece.length);
    } else {
      result.append(args[piece.param]->text());
    }
  }
  return result;
}

LookupResult LocaleTable::lookup(QStringView path) const {
  for (int i = 0; i < kTranslationKeyCount; ++i) {
    // A key whose flag is off is passed over, so its path gives the same empty result as an
    // unknown one.
    if (!kTranslationKeyLookedUp[i]) continue;
    const TranslationKey& key = kTranslationKeys[i];
    if (key.length != path.size() || QStringView(key.path, key.length) != path) continue;
    // The function keeps a pointer to this table, which must therefore outlive it.
    if (entries[i].pieces) return LookupResult(TextFunction(this, i));
    return LookupResult(text(i));
  }
  return {};
}

}  // namespace kivelo
