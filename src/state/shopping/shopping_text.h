#pragma once

#include "model/core/shopping/shopping_list_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Free text typed into the add dialog (or a recipe's ingredient lines) turned into new items.
namespace ShoppingText {

// The longest item name the backend stores, and the most items one text may add.
inline constexpr int kMaxNameLength = 500;
inline constexpr int kMaxItems = 200;

struct Piece {
    QString name;
    std::optional<QString> memo;
    bool operator==(const Piece &) const = default;
};

// Splits at line feeds and commas (ASCII "," and ideographic "、"; a full-width "，" is text), trims each piece
// and drops empty ones. A piece ending in "?" or "？" is a name as it stands; otherwise the text
// after the first question mark, up to the next, is the note when it is not blank. Pieces whose
// name is empty are dropped.
QList<Piece> split(const QString &text);

// Why the pieces cannot be stored as they are (a name too long, too many items), or nothing.
std::optional<QString> problem(const QList<Piece> &pieces);

// The records to insert: the group, the member as author, the category; fresh ids, or with the id
// a form keeps for its create (`formId`), the same ids for every attempt of that form.
QList<CreateShoppingListItem> toRecords(const QList<Piece> &pieces, const QString &groupId,
                                        const QString &memberId, const std::optional<QString> &categoryId,
                                        const QString &formId = {});

} // namespace ShoppingText

} // namespace kivelo
