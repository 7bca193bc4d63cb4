#pragma once

#include <QJsonArray>
#include <QString>
#include <QTextCharFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace kivelo {

// How a delta document looks in the editor (what is not stored).
struct DeltaStyle {
    // Code is drawn in this family; empty: the system's fixed-pitch font. A generic name such as
    // "monospace" is not a family Qt can match, and such text came out in the body's font.
    QString monospaceFamily;
};

// The two-way converter between the rich-text delta format (a JSON array of insert operations; a
// line's attributes ride on the "\n" that ends it) and a QTextDocument.
//
// The document keeps the delta attributes themselves as format properties (the Prop values
// below) and derives its look from them (`restyle`); the delta is written back from those
// properties only, so what the editor shows never leaks into the stored form. Attributes and embeds
// the editor does not know are kept on their text, line or embed and written back unchanged.
//
// Inline attributes: bold, italic, underline, strike, code, link, font, size. Line attributes:
// header (1–3), list (ordered, bullet, checked, unchecked), code-block, blockquote; align, indent
// and direction are kept on their line (also when the line end shares its operation with text).
// CR, U+2029, U+FDD0 and U+FDD1 in text stay text. The one embed
// the editor shows is {"image": source}.
class DeltaDocument {
public:
    // The pixel size of body text without a size of its own.
    static constexpr int kBodyPixelSize = 16;

    enum Prop {
        Bold = QTextFormat::UserProperty + 100,
        Italic,
        Underline,
        Strike,
        Code,
        Link,
        Font,
        Size,
        ExtraInline, // unknown inline attributes, compact JSON object text
        Image,       // the picture embed's source (id or address)
        OtherEmbed,  // an embed of another kind, compact JSON object text
        Literal,     // a CR, U+2029, U+FDD0 or U+FDD1 of the text, held as a zero width space
        Header = QTextFormat::UserProperty + 200,
        List,
        CodeBlock,
        Blockquote,
        ExtraLine, // unknown line attributes, compact JSON object text
    };

    using Style = DeltaStyle;

    // Result of reading a delta into a document.
    struct ReadResult {
        bool isDelta = false; // false: the text is not a delta; the document holds it as plain text
    };

    // Fills `document` (cleared first) from the stored content: empty gives an empty document;
    // a JSON array of inserts gives its rich text; anything else (not JSON, not an array, an array
    // with one operation that is not an insert, such as a retain, a delete or a number) is shown
    // as the plain text it is, so nothing of it is lost.
    static ReadResult read(const QString &content, QTextDocument *document, const Style &style = {});
    // Same from a parsed array; a document that is not all inserts leaves `document` untouched
    // and gives isDelta false.
    static ReadResult readDelta(const QJsonArray &ops, QTextDocument *document, const Style &style = {});

    // The document as a delta: adjacent text with equal attributes in one operation, every line
    // ended by "\n" carrying its line attributes.
    static QJsonArray write(const QTextDocument *document);
    // Compact JSON text of write().
    static QString writeText(const QTextDocument *document);

    // Derives the look of every block and fragment from the delta properties (heading sizes,
    // weights, list markers, monospace code). Colours are not stored; the editor paints them.
    static void restyle(QTextDocument *document, const Style &style = {});
    // The same for the lines from the one holding `from` to the one holding `to` only: a change of
    // one line's style does not touch the rest of a long note.
    static void restyle(QTextDocument *document, int from, int to, const Style &style = {});
    // The look of a line (line height, quote margin, heading level) from its delta properties.
    static void styleLine(QTextBlockFormat &format);
    // The look of one character format inside a block with the given heading level (0: none).
    static void styleChar(QTextCharFormat &format, int header, bool codeBlock, const Style &style = {});
    // Applies the list attribute of `value` ("ordered", "bullet", "checked", "unchecked" or empty:
    // none) to the cursor's block, joining the neighbouring list of the same kind.
    static void applyList(QTextCursor &cursor, const QString &value);

    // Inserts a picture embed at the cursor.
    static void insertImage(QTextCursor &cursor, const QString &source);
};

} // namespace kivelo
