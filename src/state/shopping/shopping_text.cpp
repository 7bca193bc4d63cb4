/*
 * Turns typed text into records ready to be stored. The text is first split into pieces of a name
 * and an optional memo, the pieces are then checked against the size limits, and one record is
 * built from each piece in the same order. Splitting and building enforce no limit themselves, so
 * the check has to run between them.
 */
#include "state/shopping/shopping_text.h"

#include "data/create_once.h"
#include "foundation/core/uuid.h"

#include <QRegularExpression>

namespace kivelo {

using namespace Qt::StringLiterals;

QList<ShoppingText::Piece> ShoppingText::split(const QString &text) {
    // Items end at a line break, a comma or the ideographic comma (、), which the Chinese and
    // Japanese hints themselves use between items.
    static const QRegularExpression separators(u"[\n,、]"_s);
    static const QRegularExpression questionMarks(u"[?？]"_s);
    QList<Piece> out;
    for (const QString &raw : text.split(separators, Qt::SkipEmptyParts)) {
        const QString piece = raw.trimmed();
        // SkipEmptyParts drops only zero-length parts; the blank one in "milk, ,eggs" goes here.
        // Trimming also strips the carriage return of a CRLF line break.
        if (piece.isEmpty()) continue;
        Piece result;
        // A closing question mark belongs to the name: "milk?" stays whole, while "milk?2 bottles"
        // becomes name "milk" and memo "2 bottles".
        if (piece.endsWith(u'?') || piece.endsWith(u'？')) {
            result.name = piece;
        } else {
            const QStringList parts = piece.split(questionMarks);
            if (parts.size() >= 2 && !parts.at(1).trimmed().isEmpty()) {
                result.name = parts.at(0).trimmed();
                result.memo = parts.at(1).trimmed();
            } else {
                result.name = piece;
            }
        }
        // Text such as "?2 bottles" has a memo but no name, and is dropped whole.
        if (result.name.isEmpty()) continue;
        out.append(std::move(result));
    }
    return out;
}

std::optional<QString> ShoppingText::problem(const QList<Piece> &pieces) {
    if (pieces.size() > kMaxItems) {
        return u"At most %1 items can be added at once; this text holds %2"_s.arg(kMaxItems).arg(pieces.size());
    }
    for (const Piece &piece : pieces) {
        // QString sizes count UTF-16 code units, so an emoji outside the basic plane takes two.
        if (piece.name.size() > kMaxNameLength || (piece.memo && piece.memo->size() > kMaxNameLength * 4)) {
            return u"An item name may be at most %1 characters; separate items with line breaks or commas"_s.arg(
                kMaxNameLength);
        }
    }
    return std::nullopt;
}

// With a form id, out.size() is the piece's position, from 0, so a repeat needs the same pieces in
// the same order; without one, each call makes new ids.
QList<CreateShoppingListItem> ShoppingText::toRecords(const QList<Piece> &pieces, const QString &groupId,
                                                      const QString &memberId,
                                                      const std::optional<QString> &categoryId,
                                                      const QString &formId) {
    QList<CreateShoppingListItem> out;
    out.reserve(pieces.size());
    for (const Piece &piece : pieces) {
        CreateShoppingListItem::Fields f;
        // An item is named by its line: sent again, the form's items are the same rows.
        f.id = formId.isEmpty() ? Uuid::v4() : linkRowId({formId, QString::number(out.size())});
        f.groupId = groupId;
        f.content = piece.name;
        f.memo = piece.memo;
        f.categoryId = categoryId;
        f.createdById = memberId;
        f.updatedById = memberId;
        out.append(CreateShoppingListItem(std::move(f)));
    }
    return out;
}

} // namespace kivelo
