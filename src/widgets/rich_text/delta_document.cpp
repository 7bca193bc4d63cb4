#include "widgets/rich_text/delta_document.h"

#include <QFontDatabase>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

const QString kInsert = u"insert"_s;
const QString kAttributes = u"attributes"_s;
const QString kImage = u"image"_s;
constexpr QChar kObject = QChar::ObjectReplacementCharacter;

QString compact(const QJsonObject &object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString compactValue(const QJsonValue &value) {
    QJsonArray wrapper{value};
    const QString text = QString::fromUtf8(QJsonDocument(wrapper).toJson(QJsonDocument::Compact));
    return text.mid(1, text.size() - 2);
}

QJsonValue parseValue(const QString &text) {
    const QJsonDocument doc = QJsonDocument::fromJson(('[' + text + ']').toUtf8());
    return doc.isArray() && !doc.array().isEmpty() ? doc.array().first() : QJsonValue(text);
}

QJsonObject parseObject(const QVariant &value) {
    if (!value.isValid()) return {};
    return QJsonDocument::fromJson(value.toString().toUtf8()).object();
}

// The line formats the editor draws.
bool isBlockKey(const QString &key) {
    return key == u"header"_s || key == u"list"_s || key == u"code-block"_s || key == u"blockquote"_s;
}

// Qt marks every item of a list for a new layout each time one is added, and finds an item's
// place by searching the whole list: a run of 60,000 bullets took minutes to open. A run of
// bullets or check boxes is kept as lists of at most this many items, which look the same (they
// carry no numbers) and are written back the same; numbered lists stay whole for their numbers.
constexpr int kMaxUnnumberedListRun = 256;

// Every attribute that belongs to a line (the "\n" that ends it), drawn or not.
bool isLineKey(const QString &key) {
    return isBlockKey(key) || key == u"align"_s || key == u"indent"_s || key == u"direction"_s;
}

// A document is a list of inserts: a text, or an embed object with one key, each with an
// attributes object or none. Anything else (a retain, a delete, a number, a broken insert) means
// the text is not a document the editor can build without losing something.
bool isDocumentOp(const QJsonValue &value) {
    if (!value.isObject()) return false;
    const QJsonObject op = value.toObject();
    for (auto it = op.begin(); it != op.end(); ++it) {
        if (it.key() != kInsert && it.key() != kAttributes) return false;
    }
    const QJsonValue insert = op.value(kInsert);
    const QJsonValue attributes = op.value(kAttributes);
    if (!(attributes.isUndefined() || attributes.isNull() || attributes.isObject())) return false;
    return insert.isString() || (insert.isObject() && insert.toObject().size() == 1);
}

bool isListValue(const QString &value) {
    return value == u"ordered"_s || value == u"bullet"_s || value == u"checked"_s || value == u"unchecked"_s;
}

// The inline attributes of an operation as a character format; what is not known (or not of the
// known type) is kept whole in ExtraInline. Line attributes go to the lines the operation ends
// (the drawn ones even on an operation that ends none, as before).
QTextCharFormat inlineFormat(const QJsonObject &attributes, bool endsLines) {
    QTextCharFormat f;
    QJsonObject extra;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        if (value.isNull() || isBlockKey(key) || (endsLines && isLineKey(key))) continue;
        if (key == u"bold"_s && value == QJsonValue(true)) f.setProperty(DeltaDocument::Bold, true);
        else if (key == u"italic"_s && value == QJsonValue(true)) f.setProperty(DeltaDocument::Italic, true);
        else if (key == u"underline"_s && value == QJsonValue(true)) f.setProperty(DeltaDocument::Underline, true);
        else if (key == u"strike"_s && value == QJsonValue(true)) f.setProperty(DeltaDocument::Strike, true);
        else if (key == u"code"_s && value == QJsonValue(true)) f.setProperty(DeltaDocument::Code, true);
        else if (key == u"link"_s && value.isString()) f.setProperty(DeltaDocument::Link, value.toString());
        else if (key == u"font"_s && value.isString()) f.setProperty(DeltaDocument::Font, value.toString());
        else if (key == u"size"_s && (value.isString() || value.isDouble())) f.setProperty(DeltaDocument::Size, value.isDouble() ? QVariant(value.toDouble()) : QVariant(value.toString()));
        else extra.insert(key, value);
    }
    if (!extra.isEmpty()) f.setProperty(DeltaDocument::ExtraInline, compact(extra));
    return f;
}

QJsonObject inlineAttributes(const QTextCharFormat &f) {
    QJsonObject a = parseObject(f.property(DeltaDocument::ExtraInline));
    const auto flag = [&](int prop, const QString &key) {
        if (f.boolProperty(prop)) a.insert(key, true);
    };
    const auto text = [&](int prop, const QString &key) {
        if (f.hasProperty(prop)) a.insert(key, f.stringProperty(prop));
    };
    flag(DeltaDocument::Bold, u"bold"_s);
    flag(DeltaDocument::Italic, u"italic"_s);
    flag(DeltaDocument::Underline, u"underline"_s);
    flag(DeltaDocument::Strike, u"strike"_s);
    flag(DeltaDocument::Code, u"code"_s);
    text(DeltaDocument::Link, u"link"_s);
    text(DeltaDocument::Font, u"font"_s);
    // A size is a name ("large"), a text ("18px") or, from some writers, a plain number.
    const QVariant size = f.property(DeltaDocument::Size);
    if (size.typeId() == QMetaType::Double) a.insert(u"size"_s, size.toDouble());
    else if (size.isValid()) a.insert(u"size"_s, size.toString());
    return a;
}

// The line attributes of a "\n" as block properties; the list value is returned for applyList.
QTextBlockFormat lineFormat(const QJsonObject &attributes, bool pureNewline, QString *list) {
    QTextBlockFormat f;
    QJsonObject extra;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        if (value.isNull()) continue;
        if (key == u"header"_s && value.isDouble() && value.toDouble() == double(value.toInt()) &&
            value.toInt() >= 1 && value.toInt() <= 6) {
            f.setProperty(DeltaDocument::Header, value.toInt());
        } else if (key == u"list"_s && value.isString() && isListValue(value.toString())) {
            *list = value.toString();
        } else if (key == u"code-block"_s && (value.isBool() || value.isString()) && value != QJsonValue(false)) {
            f.setProperty(DeltaDocument::CodeBlock, compactValue(value));
        } else if (key == u"blockquote"_s && value == QJsonValue(true)) {
            f.setProperty(DeltaDocument::Blockquote, true);
        } else if (isLineKey(key) || pureNewline) {
            extra.insert(key, value);
        }
    }
    if (!extra.isEmpty()) f.setProperty(DeltaDocument::ExtraLine, compact(extra));
    return f;
}

QJsonObject lineAttributes(const QTextBlockFormat &f) {
    QJsonObject a = parseObject(f.property(DeltaDocument::ExtraLine));
    if (f.hasProperty(DeltaDocument::Header)) a.insert(u"header"_s, f.intProperty(DeltaDocument::Header));
    if (f.hasProperty(DeltaDocument::List)) a.insert(u"list"_s, f.stringProperty(DeltaDocument::List));
    if (f.hasProperty(DeltaDocument::CodeBlock)) {
        a.insert(u"code-block"_s, parseValue(f.stringProperty(DeltaDocument::CodeBlock)));
    }
    if (f.boolProperty(DeltaDocument::Blockquote)) a.insert(u"blockquote"_s, true);
    return a;
}

QString listKind(const QString &value) {
    if (value == u"checked"_s || value == u"unchecked"_s) return u"check"_s;
    return value;
}

class Writer {
public:
    // `lineEnd`: the "\n" ending a line, with the line's attributes.
    void text(const QString &text, const QJsonObject &attributes, bool lineEnd = false) {
        if (text.isEmpty()) return;
        // A line end joins text of equal attributes only when there are none: read back, an
        // operation of text and "\n" gives its inline attributes to the text and its line
        // attributes to the line, so a shared op would move attributes on the next save.
        // Line ends alone ("\n\n") stay together.
        const bool joinable =
            attributes.isEmpty() || (!lineEnd && !_lastEndsLine) || (lineEnd && _lastOnlyLineEnds);
        if (_hasPending && _lastAttributes == attributes && joinable) {
            // Joined in a text of its own, put into the operation once: rewriting the operation
            // for every line would cost the square of a long note's length.
            _pending += text;
            _lastEndsLine = _lastEndsLine || lineEnd;
            _lastOnlyLineEnds = _lastOnlyLineEnds && lineEnd;
            return;
        }
        flush();
        _pending = text;
        _hasPending = true;
        _lastIsText = true;
        _lastEndsLine = lineEnd;
        _lastOnlyLineEnds = lineEnd;
        _lastAttributes = attributes;
    }
    void embed(const QJsonObject &embed, const QJsonObject &attributes) {
        flush();
        append(embed, attributes);
        _lastIsText = false;
    }
    QJsonArray ops() {
        flush();
        return _ops;
    }

private:
    void flush() {
        if (!_hasPending) return;
        append(QJsonValue(_pending), _lastAttributes);
        _pending.clear();
        _hasPending = false;
    }
    void append(const QJsonValue &insert, const QJsonObject &attributes) {
        QJsonObject op;
        op.insert(kInsert, insert);
        if (!attributes.isEmpty()) op.insert(kAttributes, attributes);
        _ops.append(op);
    }
    QString _pending;
    bool _hasPending = false;
    QJsonArray _ops;
    bool _lastIsText = false;
    bool _lastEndsLine = false;
    bool _lastOnlyLineEnds = false;
    QJsonObject _lastAttributes;
};

// Characters a QTextCursor turns into block breaks of its own (CR, U+2029) or frame marks (U+FDD0,
// U+FDD1); a delta line ends only at "\n", so these are text. The document holds each as a zero
// width space marked with the character it stands for, and the writer gives the character back.
constexpr QChar kCarrier = QChar(0x200b);

bool isBlockBreakChar(QChar c) {
    return c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

// Inserts `text` (no "\n" in it) with its block-break characters carried.
void insertLiteral(QTextCursor &cursor, const QString &text, const QTextCharFormat &format) {
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isBlockBreakChar(text.at(i))) continue;
        if (i > start) cursor.insertText(text.mid(start, i - start), format);
        if (i < text.size()) {
            QTextCharFormat carried = format;
            carried.setProperty(DeltaDocument::Literal, int(text.at(i).unicode()));
            cursor.insertText(QString(kCarrier), carried);
        }
        start = i + 1;
    }
}

// A fragment's text with its carried characters given back.
QString withLiterals(QString text, const QTextCharFormat &format) {
    if (!format.hasProperty(DeltaDocument::Literal)) return text;
    const QChar literal(char16_t(format.intProperty(DeltaDocument::Literal)));
    if (!isBlockBreakChar(literal)) return text;
    text.replace(kCarrier, literal);
    return text;
}

// Draws `format` in the family `name` names. The delta's generic names are no family Qt matches
// everywhere (text marked "monospace" came out in the body's font): they become this machine's
// font of that kind, with the kind as a hint for the characters that font lacks.
void setFamily(QTextCharFormat &format, const QString &name) {
    if (name == u"monospace"_s) {
        static const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        format.setFontFamilies(QStringList{fixed});
        format.setFontStyleHint(QFont::Monospace);
        format.setFontFixedPitch(true);
        return;
    }
    format.setFontFamilies(QStringList{name});
    format.clearProperty(QTextFormat::FontFixedPitch);
    if (name == u"serif"_s) format.setFontStyleHint(QFont::Serif);
    else if (name == u"sans-serif"_s) format.setFontStyleHint(QFont::SansSerif);
    else format.clearProperty(QTextFormat::FontStyleHint);
}

int pixelSize(const QString &size) {
    if (size == u"small"_s) return 12;
    if (size == u"large"_s) return 20;
    if (size == u"huge"_s) return 28;
    QString number = size;
    if (number.endsWith(u"px"_s)) number.chop(2);
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok && value >= 6 && value <= 200 ? int(value) : 0;
}

} // namespace

DeltaDocument::ReadResult DeltaDocument::read(const QString &content, QTextDocument *document, const Style &style) {
    if (content.isEmpty()) {
        return readDelta({}, document, style);
    }
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError && json.isArray()) {
        const ReadResult result = readDelta(json.array(), document, style);
        if (result.isDelta) return result;
    }
    // Not a document the editor can build without dropping part of it: the whole text, as it is.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        insertLiteral(cursor, lines.at(i), QTextCharFormat());
    }
    restyle(document, style);
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return {false};
}

DeltaDocument::ReadResult DeltaDocument::readDelta(const QJsonArray &ops, QTextDocument *document, const Style &style) {
    if (!std::all_of(ops.begin(), ops.end(), isDocumentOp)) return {false};
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    bool pending = false; // the last line was ended: the next content starts a new block
    const auto ensureBlock = [&] {
        if (pending) {
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            pending = false;
        }
    };
    const auto endLine = [&](const QJsonObject &attributes, bool pureNewline) {
        QString list;
        cursor.setBlockFormat(lineFormat(attributes, pureNewline, &list));
        if (!list.isEmpty()) applyList(cursor, list);
        pending = true;
    };
    for (const QJsonValue &value : ops) {
        const QJsonObject op = value.toObject();
        const QJsonValue insert = op.value(kInsert);
        const QJsonObject attributes = op.value(kAttributes).toObject();
        if (insert.isString()) {
            const QString text = insert.toString();
            const QStringList lines = text.split(QLatin1Char('\n'));
            const bool pureNewline = !text.isEmpty() && text.count(QLatin1Char('\n')) == text.size();
            const QTextCharFormat format = inlineFormat(attributes, lines.size() > 1);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const QString &piece = lines.at(i);
                if (!piece.isEmpty()) {
                    ensureBlock();
                    insertLiteral(cursor, piece, format);
                }
                if (i + 1 < lines.size()) {
                    ensureBlock();
                    endLine(attributes, pureNewline);
                }
            }
        } else if (insert.isObject()) {
            const QJsonObject embed = insert.toObject();
            ensureBlock();
            QTextCharFormat format = inlineFormat(attributes, false);
            if (embed.value(kImage).isString()) {
                QTextImageFormat image;
                image.merge(format);
                image.setName(embed.value(kImage).toString());
                image.setProperty(Image, embed.value(kImage).toString());
                cursor.insertImage(image);
            } else {
                format.setProperty(OtherEmbed, compact(embed));
                cursor.insertText(QString(kObject), format);
            }
        }
    }
    restyle(document, style);
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
    return {true};
}

QJsonArray DeltaDocument::write(const QTextDocument *document) {
    Writer writer;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString text = fragment.text();
            const QJsonObject attributes = inlineAttributes(format);
            // Text typed right after an embed inherits its properties but is not an object: only
            // object characters of an embed's format are embeds.
            const bool picture = format.isImageFormat() && format.hasProperty(Image);
            const bool other = !picture && format.hasProperty(OtherEmbed);
            if (!picture && !other) {
                QString plain = withLiterals(text, format);
                if (format.isImageFormat()) plain.remove(kObject); // a picture without a source
                writer.text(plain, attributes);
                continue;
            }
            QJsonObject embed;
            if (picture) {
                embed.insert(kImage, format.stringProperty(Image));
            } else {
                embed = parseObject(format.property(OtherEmbed));
            }
            QString run;
            for (QChar c : withLiterals(text, format)) {
                if (c != kObject) {
                    run += c;
                    continue;
                }
                writer.text(run, attributes);
                run.clear();
                writer.embed(embed, attributes);
            }
            writer.text(run, attributes);
        }
        QJsonObject line = lineAttributes(block.blockFormat());
        // The list a line is shown in decides: a line the editor took out of its list (Enter on an
        // empty item) keeps the property but is no list item any more.
        if (block.textList() == nullptr) {
            if (block.blockFormat().hasProperty(List)) line.remove(u"list"_s);
        } else if (!line.contains(u"list"_s)) {
            line.insert(u"list"_s, block.textList()->format().style() == QTextListFormat::ListDecimal ? u"ordered"_s
                                                                                                     : u"bullet"_s);
        }
        writer.text(u"\n"_s, line, true);
    }
    return writer.ops();
}

QString DeltaDocument::writeText(const QTextDocument *document) {
    // Written by hand so that every operation reads "insert" first, as delta documents do (a
    // QJsonObject would sort "attributes" before it); attribute keys are in sorted order.
    const QJsonArray ops = write(document);
    QString out = u"["_s;
    for (qsizetype i = 0; i < ops.size(); ++i) {
        const QJsonObject op = ops.at(i).toObject();
        if (i > 0) out += u',';
        out += u"{\"insert\":"_s + compactValue(op.value(kInsert));
        if (op.contains(kAttributes)) out += u",\"attributes\":"_s + compact(op.value(kAttributes).toObject());
        out += u'}';
    }
    out += u']';
    return out;
}

void DeltaDocument::styleChar(QTextCharFormat &format, int header, bool codeBlock, const Style &style) {
    const bool code = codeBlock || format.boolProperty(Code);
    format.setFontWeight(format.boolProperty(Bold) || header > 0 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(format.boolProperty(Italic));
    format.setFontUnderline(format.boolProperty(Underline) || format.hasProperty(Link));
    format.setFontStrikeOut(format.boolProperty(Strike));
    if (format.hasProperty(Link)) {
        format.setAnchor(true);
        format.setAnchorHref(format.stringProperty(Link));
    } else {
        format.setAnchor(false);
        format.clearProperty(QTextFormat::AnchorHref);
    }
    if (code) {
        setFamily(format, style.monospaceFamily.isEmpty() ? u"monospace"_s : style.monospaceFamily);
    } else if (format.hasProperty(Font)) {
        setFamily(format, format.stringProperty(Font));
    } else {
        format.clearProperty(QTextFormat::FontFamilies);
        format.clearProperty(QTextFormat::FontStyleHint);
        format.clearProperty(QTextFormat::FontFixedPitch);
    }
    int px = kBodyPixelSize;
    if (header >= 1 && header <= 3) px = header == 1 ? 28 : header == 2 ? 24 : 20;
    else if (codeBlock) px = 14;
    else if (const int sized = pixelSize(format.property(Size).toString()); sized > 0) px = sized;
    format.clearProperty(QTextFormat::FontPointSize);
    format.setProperty(QTextFormat::FontPixelSize, px);
}

void DeltaDocument::styleLine(QTextBlockFormat &format) {
    const int header = format.intProperty(Header);
    const bool codeBlock = format.hasProperty(CodeBlock);
    format.setLineHeight(header > 0 || codeBlock ? 100 : 160, QTextBlockFormat::ProportionalHeight);
    format.setLeftMargin(format.boolProperty(Blockquote) ? 16 : 0);
    format.setHeadingLevel(header);
}

void DeltaDocument::restyle(QTextDocument *document, const Style &style) {
    restyle(document, 0, document->characterCount() - 1, style);
}

void DeltaDocument::restyle(QTextDocument *document, int from, int to, const Style &style) {
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    const QTextBlock last = document->findBlock(to);
    for (QTextBlock block = document->findBlock(from); block.isValid(); block = block.next()) {
        QTextBlockFormat bf = block.blockFormat();
        const int header = bf.intProperty(Header);
        const bool codeBlock = bf.hasProperty(CodeBlock);
        const bool quote = bf.boolProperty(Blockquote);
        styleLine(bf);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(bf);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat cf = fragment.charFormat();
            styleChar(cf, header, codeBlock, style);
            if (quote) cf.setFontItalic(true);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(cf);
        }
        // What is typed into an empty line takes the line's look.
        QTextCharFormat blockChar = block.charFormat();
        styleChar(blockChar, header, codeBlock, style);
        cursor.setPosition(block.position());
        cursor.setBlockCharFormat(blockChar);
        if (block == last) break;
    }
    cursor.endEditBlock();
}

void DeltaDocument::applyList(QTextCursor &cursor, const QString &value) {
    QTextBlock block = cursor.block();
    QTextBlockFormat bf = block.blockFormat();
    if (QTextList *list = block.textList()) {
        list->remove(block);
    }
    bf = cursor.blockFormat();
    bf.setObjectIndex(-1);
    bf.setIndent(0);
    if (value.isEmpty() || !isListValue(value)) {
        bf.clearProperty(List);
        bf.setMarker(QTextBlockFormat::MarkerType::NoMarker);
        cursor.setBlockFormat(bf);
        return;
    }
    bf.setProperty(List, value);
    bf.setMarker(value == u"checked"_s     ? QTextBlockFormat::MarkerType::Checked
                 : value == u"unchecked"_s ? QTextBlockFormat::MarkerType::Unchecked
                                           : QTextBlockFormat::MarkerType::NoMarker);
    cursor.setBlockFormat(bf);
    const QString kind = listKind(value);
    for (const QTextBlock &neighbour : {block.previous(), block.next()}) {
        if (neighbour.isValid() && neighbour.textList() != nullptr &&
            listKind(neighbour.blockFormat().stringProperty(List)) == kind &&
            (value == u"ordered"_s || neighbour.textList()->count() < kMaxUnnumberedListRun)) {
            neighbour.textList()->add(block);
            return;
        }
    }
    QTextListFormat lf;
    lf.setStyle(value == u"ordered"_s ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
    lf.setIndent(1);
    cursor.createList(lf);
}

void DeltaDocument::insertImage(QTextCursor &cursor, const QString &source) {
    QTextImageFormat image;
    image.setName(source);
    image.setProperty(Image, source);
    cursor.insertImage(image);
}

} // namespace kivelo
