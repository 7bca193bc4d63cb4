// The delta <-> QTextDocument converter: documents round-trip unchanged (also generated ones, and
// characters Qt treats as breaks), anything that is not a document of inserts opens as plain text
// with nothing lost, and line attributes survive on a line end that shares its operation.

#include "widgets/rich_text/delta_document.h"
#include "widgets/rich_text/safe_text_document.h"
#include "drawn_fixed_pitch.h"

#include <QTemporaryDir>
#include <QTextEdit>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

// Uses a fresh document for the trip, so nothing carries over from one call to the next. Pass
// `result` to also learn whether the content was taken as a delta; the returned text looks the
// same kind of thing either way.
QString roundTrip(const QString &content, DeltaDocument::ReadResult *result = nullptr) {
    QTextDocument doc;
    const auto r = DeltaDocument::read(content, &doc);
    if (result) *result = r;
    return DeltaDocument::writeText(&doc);
}

// A delta in one comparable form: one entry per character (or embed) with its attributes, text
// characters without line attributes and line ends with only those, null attributes left out, and
// a final line end added when missing (every saved document ends with one).
QStringList normalised(const QJsonArray &ops) {
    // The order counts: the filter below uses the index to tell the first four keys, which are
    // dropped from text and embeds, from align, indent and direction, which text may keep when its
    // operation ends no line. Add a new key on the right side of that boundary.
    static const QStringList lineKeys{u"header"_s, u"list"_s, u"code-block"_s, u"blockquote"_s,
                                      u"align"_s, u"indent"_s, u"direction"_s};
    QStringList units;
    // Serialises the attributes that belong to one unit. QJsonObject keeps its keys sorted, so two
    // sets that differ only in key order give the same string.
    const auto attributesText = [](const QJsonObject &a, bool lineEnd, bool endsLines) {
        QJsonObject kept;
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.value().isNull()) continue;
            const bool lineKey = lineKeys.contains(it.key());
            // A line end takes the line keys and nothing else. Text loses header, list, code-block
            // and blockquote in every case, and align, indent and direction only when its
            // operation also holds a line end. So align on "x" stays with x, while on "x\n" it
            // goes to the line end alone.
            if (lineEnd ? lineKey : !(lineKey && (endsLines || lineKeys.indexOf(it.key()) < 4))) {
                kept.insert(it.key(), it.value());
            }
        }
        return QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact));
    };
    for (const auto &value : ops) {
        const QJsonObject op = value.toObject();
        const QJsonObject a = op.value(u"attributes"_s).toObject();
        const QJsonValue insert = op.value(u"insert"_s);
        // An embed is one unit however long its JSON is. It ends no line, so an align on it is
        // kept, while a header on it is dropped.
        if (insert.isObject()) {
            units.append(QString::fromUtf8(QJsonDocument(insert.toObject()).toJson(QJsonDocument::Compact)) +
                         attributesText(a, false, false));
            continue;
        }
        const QString text = insert.toString();
        const bool endsLines = text.contains(u'\n');
        // True when the text is nothing but line ends, such as "\n\n". Testing `endsLines` first
        // keeps an empty text from counting, since there zero line ends would equal a size of
        // zero.
        const bool pure = endsLines && text.count(u'\n') == text.size();
        // One unit per UTF-16 code unit makes the way a text is split into operations invisible:
        // "ab" and "a" followed by "b" with equal attributes give the same list. An emoji becomes
        // two units, which is harmless because both sides are cut the same way.
        for (QChar c : text) {
            // A line end of its own keeps every attribute as a line attribute.
            if (c == u'\n' && pure) {
                QJsonObject kept;
                for (auto it = a.begin(); it != a.end(); ++it) {
                    if (!it.value().isNull()) kept.insert(it.key(), it.value());
                }
                units.append(u"\n"_s + QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
            } else {
                // For "a\nb" with bold and a bullet list this gives a with bold, the line end with
                // the list, and b with bold.
                units.append(QString(c) + attributesText(a, c == u'\n', endsLines));
            }
        }
    }
    // A unit starts with its own character, so the first character tells whether the last one is a
    // line end. No operations at all become a single bare line end, the same as an empty document,
    // and a trailing embed gets one too because its unit starts with a brace.
    if (units.isEmpty() || !units.last().startsWith(u'\n')) units.append(u"\n{}"_s);
    return units;
}

} // namespace

// Qt Test runs the private slots one after another. A slot ending in _data fills a table for the
// slot of the same name, which then runs once per row and fetches its values by column name, so
// the names in addColumn and QFETCH must agree. The class has no fields: the slots build their own
// documents and do not depend on order.
class DeltaDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // Rows are compared as text, so a new row must already be in the written form: "insert" before
    // "attributes", attribute keys in alphabetical order, neighbouring text with equal attributes
    // joined, no spaces between tokens, and a line end last. A plain line end shares the operation
    // of the plain text before it, as in "Body\n".
    void roundTripsUnchanged_data() {
        QTest::addColumn<QString>("delta");
        QTest::newRow("plain line") << uR"([{"insert":"Hello world\n"}])"_s;
        QTest::newRow("empty document") << uR"([{"insert":"\n"}])"_s;
        QTest::newRow("bold italic underline strike")
            << uR"([{"insert":"a","attributes":{"bold":true}},{"insert":"b","attributes":{"italic":true}},{"insert":"c","attributes":{"underline":true}},{"insert":"d","attributes":{"strike":true}},{"insert":"e","attributes":{"bold":true,"italic":true,"strike":true,"underline":true}},{"insert":"\n"}])"_s;
        QTest::newRow("headings")
            << uR"([{"insert":"One"},{"insert":"\n","attributes":{"header":1}},{"insert":"Two"},{"insert":"\n","attributes":{"header":2}},{"insert":"Three"},{"insert":"\n","attributes":{"header":3}},{"insert":"Body\n"}])"_s;
        QTest::newRow("lists")
            << uR"([{"insert":"first"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"second"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"dot"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"after\n"}])"_s;
        QTest::newRow("checklist")
            << uR"([{"insert":"done"},{"insert":"\n","attributes":{"list":"checked"}},{"insert":"to do"},{"insert":"\n","attributes":{"list":"unchecked"}}])"_s;
        QTest::newRow("empty list item")
            << uR"([{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"x"},{"insert":"\n","attributes":{"list":"bullet"}}])"_s;
        QTest::newRow("link and inline code")
            << uR"([{"insert":"see "},{"insert":"here","attributes":{"link":"https://example.com/a?b=1"}},{"insert":" and "},{"insert":"x = 1","attributes":{"code":true}},{"insert":"\n"}])"_s;
        // The value of code-block has to survive as well as the key: one line holds true and the
        // next holds a string, though both are code.
        QTest::newRow("code block and quote")
            << uR"([{"insert":"int x;"},{"insert":"\n","attributes":{"code-block":true}},{"insert":"return x;"},{"insert":"\n","attributes":{"code-block":"plain"}},{"insert":"wise words"},{"insert":"\n","attributes":{"blockquote":true}}])"_s;
        QTest::newRow("font and size")
            << uR"([{"insert":"big","attributes":{"size":"large"}},{"insert":"serif","attributes":{"font":"serif"}},{"insert":"18","attributes":{"size":"18px"}},{"insert":"\n"}])"_s;
        QTest::newRow("every font and size the toolbar offers")
            << uR"([{"insert":"a","attributes":{"font":"monospace","size":"small"}},{"insert":"b","attributes":{"font":"serif","size":"huge"}},{"insert":"c","attributes":{"bold":true,"font":"serif","size":"large"}},{"insert":"\n","attributes":{"header":2}}])"_s;
        // A numeric size must come back as a number, not as text like the "18px" above, and 10.5
        // must keep its fraction.
        QTest::newRow("numeric size and a font this machine lacks")
            << uR"([{"insert":"n","attributes":{"size":14}},{"insert":"h","attributes":{"size":10.5}},{"insert":"p","attributes":{"font":"Pacifico"}},{"insert":"\n"}])"_s;
        // The same picture twice in a row must stay two operations. Neighbouring characters with
        // equal formats can form one fragment in a QTextDocument, so writing one embed per
        // fragment would lose the second picture.
        QTest::newRow("pictures")
            << uR"([{"insert":"before"},{"insert":{"image":"86000000-0000-4000-8000-000000000001"}},{"insert":{"image":"86000000-0000-4000-8000-000000000001"}},{"insert":{"image":"https://host/a.png?token=x"}},{"insert":"\nafter\n"}])"_s;
        QTest::newRow("picture alone on a line")
            << uR"([{"insert":{"image":"abc"}},{"insert":"\n"}])"_s;
        // The raw literal leaves \t and \n as JSON escapes, so the tab has to be written back in
        // escaped form and the other scripts unescaped.
        QTest::newRow("unicode and emoji")
            << uR"([{"insert":"日本語 العربية 👨‍👩‍👧 🎉","attributes":{"bold":true}},{"insert":" café é tab\there\n"}])"_s;
        QTest::newRow("unknown attributes and embeds kept")
            << uR"([{"insert":"red","attributes":{"bold":true,"color":"#ff0000"}},{"insert":{"video":"https://v"}},{"insert":{"formula":"e=mc^2"},"attributes":{"x":1}},{"insert":"\n","attributes":{"align":"center","header":2}}])"_s;
    }
    void roundTripsUnchanged() {
        QFETCH(QString, delta);
        DeltaDocument::ReadResult result;
        QCOMPARE(roundTrip(delta, &result), delta);
        QVERIFY(result.isDelta);
        // And again from its own output: the form is stable, so an opened note is not "changed".
        QCOMPARE(roundTrip(roundTrip(delta)), delta);
    }

    // Looks at the formats inside the document. A converter that only stored the attributes and
    // gave them back would pass the round trips and fail here.
    void documentShowsTheAttributes() {
        QTextDocument doc;
        DeltaDocument::read(
            uR"([{"insert":"T"},{"insert":"\n","attributes":{"header":1}},{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"checked"}},{"insert":{"image":"id-1"}},{"insert":"\n"}])"_s,
            &doc);
        // Three line ends make three blocks: the last "\n" closes its line and must not open an
        // empty fourth one.
        QCOMPARE(doc.blockCount(), 3);
        QTextBlock heading = doc.begin();
        QCOMPARE(heading.blockFormat().headingLevel(), 1);
        // The delta puts no bold on this text; it is bold because its line is a heading. The
        // headings row above shows that this bold must not be written out as an attribute of its
        // own.
        QCOMPARE(heading.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QTextBlock item = heading.next();
        QVERIFY(item.textList() != nullptr);
        // A checklist line is both a member of a text list and a block with a marker, so both are
        // checked.
        QCOMPARE(item.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
        QCOMPARE(item.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        const QTextCharFormat picture = item.next().begin().fragment().charFormat();
        QVERIFY(picture.isImageFormat());
        QCOMPARE(picture.toImageFormat().name(), u"id-1"_s);
    }

    // The generic "monospace" (and code) is drawn in this machine's fixed-pitch family: Qt matches
    // no family of that name everywhere.
    void fontAndSizeAreDrawn_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("family");
        // The fixed-pitch family differs between machines, so the expected name is asked for at
        // run time.
        const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        // 16 pixels is the size expected when no size is given. An empty family means that the
        // format names none.
        QTest::newRow("none") << u"{}"_s << 16 << QString();
        QTest::newRow("small serif") << uR"({"size":"small","font":"serif"})"_s << 12 << u"serif"_s;
        QTest::newRow("large") << uR"({"size":"large"})"_s << 20 << QString();
        QTest::newRow("huge monospace") << uR"({"size":"huge","font":"monospace"})"_s << 28 << fixed;
        QTest::newRow("inline code") << uR"({"code":true})"_s << 16 << fixed;
        QTest::newRow("large inline code") << uR"({"code":true,"size":"large"})"_s << 20 << fixed;
        QTest::newRow("number") << uR"({"size":14})"_s << 14 << QString();
        QTest::newRow("pixels text") << uR"({"size":"18px"})"_s << 18 << QString();
        QTest::newRow("absurd size drawn at the usual size") << uR"({"size":"9999"})"_s << 16 << QString();
    }
    void fontAndSizeAreDrawn() {
        QFETCH(QString, attributes);
        QFETCH(int, pixels);
        QFETCH(QString, family);
        QTextDocument doc;
        DeltaDocument::read(uR"([{"insert":"x","attributes":%1},{"insert":"\n"}])"_s.arg(attributes), &doc);
        const QTextCharFormat f = doc.begin().begin().fragment().charFormat();
        // intProperty gives 0 for a property that is not set, so the rows expecting 16 also prove
        // that the default size is written into the format and not left to the document's font.
        QCOMPARE(f.intProperty(QTextFormat::FontPixelSize), pixels);
        // value(0) yields an empty string when the list is empty, which is what the rows without a
        // family compare with.
        QCOMPARE(f.fontFamilies().toStringList().value(0), family);
        // Works in both directions: rows that expect the fixed family must be drawn fixed pitch,
        // and the others must not be.
        QCOMPARE(drawnFixedPitch(f.font()), family == QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }

    // The rows fail at different stages: text that is not JSON, JSON whose top level is not an
    // array, an array without operations, an array that is never closed, and markup, whose tags
    // must show as typed.
    void notADocumentOpensAsPlainText_data() {
        QTest::addColumn<QString>("content");
        QTest::newRow("words") << u"Buy milk\nand eggs"_s;
        QTest::newRow("json object") << uR"({"insert":"x"})"_s;
        QTest::newRow("array of numbers") << u"[1,2,3]"_s;
        QTest::newRow("broken json") << uR"([{"insert":"x"})"_s;
        QTest::newRow("html looking") << u"<b>not bold</b>"_s;
    }
    void notADocumentOpensAsPlainText() {
        QFETCH(QString, content);
        QTextDocument doc;
        const auto result = DeltaDocument::read(content, &doc);
        QVERIFY(!result.isDelta);
        QCOMPARE(doc.toPlainText(), content);
        // The next save stores it as a delta of the same text.
        const QJsonArray ops = DeltaDocument::write(&doc);
        // Joining the inserts makes the check independent of how the writer divides the text into
        // operations.
        QString text;
        for (const auto &op : ops) text += op.toObject().value(u"insert"_s).toString();
        // The document's last block is written with its line end, hence one "\n" more than the
        // content had.
        QCOMPARE(text, content + u"\n"_s);
    }

    void emptyContentIsAnEmptyDocument() {
        QTextDocument doc;
        // Empty content is the exception among texts that are not JSON: it counts as a delta, so a
        // blank note is not reported as plain text.
        QVERIFY(DeltaDocument::read(QString(), &doc).isDelta);
        QVERIFY(doc.isEmpty());
        QCOMPARE(DeltaDocument::writeText(&doc), uR"([{"insert":"\n"}])"_s);
    }

    // A document with anything but inserts cannot be built without dropping that part: the note
    // opens as the stored text, whole, and its next save keeps every character.
    void malformedOperationsOpenAsPlainText_data() {
        // One bad operation turns the whole content into plain text, even when its neighbours are
        // valid. In the retain row the text expected back is the stored JSON itself, brackets and
        // all, not "keep this".
        QTest::addColumn<QString>("content");
        QTest::newRow("retain") << uR"([{"insert":"keep "},{"retain":3},{"insert":"this\n"}])"_s;
        QTest::newRow("delete") << uR"([{"insert":"keep\n"},{"delete":2}])"_s;
        QTest::newRow("number") << uR"([{"insert":"keep "},17,{"insert":"\n"}])"_s;
        QTest::newRow("insert of a number") << uR"([{"insert":5},{"insert":"\n"}])"_s;
        QTest::newRow("insert null") << uR"([{"insert":null},{"insert":"x\n"}])"_s;
        QTest::newRow("insert list") << uR"([{"insert":[1]},{"insert":"x\n"}])"_s;
        QTest::newRow("attributes not an object") << uR"([{"insert":"this","attributes":"bold"},{"insert":"\n"}])"_s;
        QTest::newRow("embed of two kinds") << uR"([{"insert":{"image":"a","video":"b"}},{"insert":"\n"}])"_s;
        // The carriage return and line feed after the array are white space to a JSON parser, so
        // the retain is what rules this row out. Both characters must still be in the saved text.
        QTest::newRow("retain with a carriage return around")
            << u"[{\"insert\":\"a\"},{\"retain\":1}]\r\n"_s;
    }
    void malformedOperationsOpenAsPlainText() {
        QFETCH(QString, content);
        QTextDocument doc;
        QVERIFY(!DeltaDocument::read(content, &doc).isDelta);
        QString text;
        for (const auto &op : DeltaDocument::write(&doc)) text += op.toObject().value(u"insert"_s).toString();
        QCOMPARE(text, content + u"\n"_s);
    }

    // Carriage returns, paragraph separators and the two frame marks are text in a delta; a
    // QTextDocument would make breaks of them. They come back where they were.
    void breakCharactersStayText_data() {
        QTest::addColumn<QString>("delta");
        QTest::newRow("lone cr between words") << u"[{\"insert\":\"two\\rwords\\n\"}]"_s;
        QTest::newRow("crlf") << u"[{\"insert\":\"line\\r\\nnext\\n\"}]"_s;
        QTest::newRow("paragraph separator, bold") << u"[{\"insert\":\"a\u2029b\",\"attributes\":{\"bold\":true}},{\"insert\":\"\\n\"}]"_s;
        QTest::newRow("frame marks") << u"[{\"insert\":\"\ufdd0x\ufdd1\\n\"}]"_s;
        // Zero width spaces that belong to the text must come back in the same number and place,
        // even directly beside a carriage return.
        QTest::newRow("next to a zero width space") << u"[{\"insert\":\"\\r\u200b\u200b\\r\\n\"}]"_s;
        QTest::newRow("cr at a list item's end")
            << u"[{\"insert\":\"item\\r\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"bullet\"}}]"_s;
    }
    void breakCharactersStayText() {
        QFETCH(QString, delta);
        QTextDocument doc;
        QVERIFY(DeltaDocument::read(delta, &doc).isDelta);
        QCOMPARE(DeltaDocument::writeText(&doc), delta);
        // A CR shows no break of its own: one line per "\n".
        QCOMPARE(doc.blockCount(), int(delta.count(u"\\n"_s)));
    }

    void plainTextKeepsItsCarriageReturns() {
        const QString content = u"first line\r\nsecond\rthird\u2029"_s;
        QTextDocument doc;
        QVERIFY(!DeltaDocument::read(content, &doc).isDelta);
        // The single "\n" is the only break. Were the lone carriage return and the paragraph
        // separator breaks too, there would be four blocks.
        QCOMPARE(doc.blockCount(), 2);
        QString text;
        for (const auto &op : DeltaDocument::write(&doc)) text += op.toObject().value(u"insert"_s).toString();
        QCOMPARE(text, content + u"\n"_s);
    }

    // A line end that shares its operation with text (as composed edits leave it) keeps the
    // line's align, indent and direction; the text keeps its own attributes.
    void lineAttributesOnSharedLineEnd_data() {
        // The saved form differs from the input here, so it has a column of its own: a shared
        // operation is split into text and line end.
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("saved");
        QTest::newRow("align")
            << uR"([{"insert":"centred\n","attributes":{"align":"center"}}])"_s
            << uR"([{"insert":"centred"},{"insert":"\n","attributes":{"align":"center"}}])"_s;
        // One attribute set is dealt out over four operations: bold goes to a and b, indent and
        // list to both line ends.
        QTest::newRow("bold text, indented list line")
            << uR"([{"insert":"a\nb\n","attributes":{"bold":true,"indent":2,"list":"bullet"}}])"_s
            << uR"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n","attributes":{"indent":2,"list":"bullet"}},{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"indent":2,"list":"bullet"}}])"_s;
        QTest::newRow("right to left")
            << uR"([{"insert":"مرحبا\n","attributes":{"align":"right","direction":"rtl"}}])"_s
            << uR"([{"insert":"مرحبا"},{"insert":"\n","attributes":{"align":"right","direction":"rtl"}}])"_s;
        // This operation ends no line, so its align is not a line attribute and must not move to
        // the line end that follows.
        QTest::newRow("align on text alone stays on the text")
            << uR"([{"insert":"x","attributes":{"align":"center"}},{"insert":"\n"}])"_s
            << uR"([{"insert":"x","attributes":{"align":"center"}},{"insert":"\n"}])"_s;
    }
    void lineAttributesOnSharedLineEnd() {
        QFETCH(QString, delta);
        QFETCH(QString, saved);
        QCOMPARE(roundTrip(delta), saved);
        // The split form has to be final, or the note would change again at its next save.
        QCOMPARE(roundTrip(saved), saved);
    }

    // Generated documents of every element the editor keeps: reading and saving gives the same
    // operations once both are normalised (adjacent runs merged, line attributes on line ends
    // only), and a second save gives exactly the first.
    void generatedDocumentsRoundTrip() {
        // A fixed seed repeats the same documents on each run, so a failing round can be
        // reproduced.
        QRandomGenerator random(20261215);
        // "\r" and "\n" can also land side by side by chance, which covers a CRLF made from two
        // pieces as well as the ready one.
        const QStringList pieces{u"word"_s, u" "_s, u"日本語"_s, u"مرحبا"_s, u"🎉"_s, u"\t"_s, u"\r"_s, u"\r\n"_s,
                                 QString(QChar::ParagraphSeparator), QString(QChar(0xfdd0)), QString(QChar(0xfdd1)),
                                 QString(QChar(0x200b)), QString(QChar(0x2028)), u"\n"_s, u"\n\n"_s};
        // The empty set yields operations without attributes, and color stands for a key the
        // editor has no format for.
        const QList<QJsonObject> inlineSets{
            {}, {{u"bold"_s, true}}, {{u"italic"_s, true}, {u"underline"_s, true}}, {{u"link"_s, u"https://x"_s}},
            {{u"code"_s, true}}, {{u"size"_s, u"large"_s}, {u"font"_s, u"serif"_s}}, {{u"color"_s, u"#f00"_s}}};
        const QList<QJsonObject> lineSets{
            {}, {{u"header"_s, 1}}, {{u"header"_s, 2}, {u"align"_s, u"center"_s}}, {{u"list"_s, u"ordered"_s}},
            {{u"list"_s, u"bullet"_s}, {u"indent"_s, 1}}, {{u"list"_s, u"checked"_s}}, {{u"list"_s, u"unchecked"_s}},
            {{u"blockquote"_s, true}}, {{u"code-block"_s, true}}, {{u"align"_s, u"right"_s}, {u"direction"_s, u"rtl"_s}},
            {{u"indent"_s, 3}}};
        for (int round = 0; round < 300; ++round) {
            QJsonArray ops;
            const int count = 1 + random.bounded(12);
            for (int i = 0; i < count; ++i) {
                QJsonObject op;
                // Of ten values, 0 gives a picture, 1 to 3 a line end of its own and 4 to 9 text,
                // so about six in ten operations are text.
                const int kind = random.bounded(10);
                QJsonObject attributes;
                if (kind == 0) {
                    // With just three ids, equal pictures often follow one another and must not be
                    // merged.
                    op.insert(u"insert"_s, QJsonObject{{u"image"_s, u"id-%1"_s.arg(random.bounded(3))}});
                    attributes = inlineSets.at(random.bounded(inlineSets.size()));
                } else if (kind <= 3) {
                    op.insert(u"insert"_s, u"\n"_s);
                    attributes = lineSets.at(random.bounded(lineSets.size()));
                } else {
                    QString text;
                    // One to four pieces. They may all be line ends, in which case the operation
                    // is pure to `normalised` and its bold or link is expected to stay on the line
                    // end.
                    for (int n = 1 + random.bounded(4); n > 0; --n) text += pieces.at(random.bounded(pieces.size()));
                    op.insert(u"insert"_s, text);
                    attributes = inlineSets.at(random.bounded(inlineSets.size()));
                    // Edit-composed documents: a line end inside the text carries a line format too.
                    if (text.contains(u'\n') && random.bounded(2) == 0) {
                        const QJsonObject line = lineSets.at(random.bounded(lineSets.size()));
                        // The inline and line sets share no key, so inserting the line's
                        // attributes overwrites none of the text's.
                        for (auto it = line.begin(); it != line.end(); ++it) attributes.insert(it.key(), it.value());
                    }
                }
                if (!attributes.isEmpty()) op.insert(u"attributes"_s, attributes);
                ops.append(op);
            }
            // QJsonDocument writes keys in sorted order, "attributes" before "insert", unlike the
            // converter. That alone rules out comparing this text with the output directly.
            const QString content = QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
            const QString first = roundTrip(content);
            // The first trip is compared in normal form, as it may join runs, split off line ends
            // and add the last one. The second must match character for character.
            QCOMPARE(normalised(QJsonDocument::fromJson(first.toUtf8()).array()), normalised(ops));
            QCOMPARE(roundTrip(first), first);
        }
    }

    // Random damage to a rich document: reading never crashes, always ends in a valid delta, and
    // every text of an operation that survived intact is still there.
    void fuzzedDocumentsNeverCrash() {
        const QString base =
            uR"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"bold","attributes":{"bold":true}},{"insert":" text "},{"insert":{"image":"id"}},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"link","attributes":{"link":"https://x"}},{"insert":"\n","attributes":{"list":"checked"}}])"_s;
        // The base and the alphabet are both ASCII, so no edit can break a UTF-8 sequence and the
        // conversion back to a string loses nothing.
        const QByteArray bytes = base.toUtf8();
        QRandomGenerator random(20261214);
        const QByteArray alphabet = "[]{}\",:\\ntruefalsnul0123456789insertattributesimage";
        for (int round = 0; round < 2000; ++round) {
            QByteArray damaged = bytes;
            const int edits = 1 + random.bounded(4);
            for (int e = 0; e < edits; ++e) {
                // At most four edits of six bytes are removed from a text of several hundred, so
                // the size never reaches zero, which leaves a valid range to draw from. A removal
                // that runs past the end is cut short by QByteArray.
                const int at = random.bounded(damaged.size());
                switch (random.bounded(3)) {
                case 0: damaged.remove(at, 1 + random.bounded(6)); break;
                case 1: damaged.insert(at, alphabet.at(random.bounded(alphabet.size()))); break;
                default: damaged[at] = alphabet.at(random.bounded(alphabet.size())); break;
                }
            }
            const QString content = QString::fromUtf8(damaged);
            QTextDocument doc;
            const auto result = DeltaDocument::read(content, &doc);
            const QString out = DeltaDocument::writeText(&doc);
            const QJsonDocument written = QJsonDocument::fromJson(out.toUtf8());
            // An empty array would fail too: even a document without text is written with one line
            // end. The damaged input is printed so that the failing case can be rerun.
            QVERIFY2(written.isArray() && !written.array().isEmpty(), qPrintable(content));
            // Damage can leave a valid delta with different text, which has no simple expected
            // value. Content that opened as plain text must show exactly as it was.
            if (!result.isDelta) {
                QCOMPARE(doc.toPlainText(), content);
            }
            // Stable from then on.
            QTextDocument again;
            DeltaDocument::read(out, &again);
            QCOMPARE(DeltaDocument::writeText(&again), out);
        }
    }

    // A picture embed naming a local file is never read from disk: only added pictures show.
    void localPicturePathsAreNeverRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"secret.png"_s);
        // The unusual size identifies the file: a placeholder or a null image of another size
        // passes, and only the real picture measures 33 by 17.
        QImage secret(33, 17, QImage::Format_RGB32);
        secret.fill(Qt::blue);
        QVERIFY(secret.save(path));
        // Tries the bare path and the file URL, as both can name a file on disk.
        for (const QString &name : {path, QUrl::fromLocalFile(path).toString()}) {
            // A plain QTextDocument would not do here, because its default resource loading can
            // read local files.
            SafeTextDocument doc;
            DeltaDocument::read(uR"([{"insert":{"image":"%1"}},{"insert":"\n"}])"_s.arg(name), &doc);
            const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            QVERIFY(shown.size() != secret.size());
            // Declared after the document, so it is destroyed first; setDocument does not hand
            // over ownership, and the editor must not outlive what it shows.
            QTextEdit edit;
            edit.setDocument(&doc);
            edit.resize(400, 300);
            edit.grab(); // lays out and paints the picture
            // Asked again because painting makes its own request for the picture, which could have
            // loaded it and left it in the document's cache.
            QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size() != secret.size());
        }
    }

    void largeNoteRoundTrips() {
        QJsonArray ops;
        QString allText;
        for (int i = 0; i < 5000; ++i) {
            QJsonObject op;
            // At least 186 characters a line over 5000 lines is 930,000 before any JSON, which is
            // why the content is sure to pass the size check below.
            const QString text = u"word%1 "_s.arg(i) + QString(180, QLatin1Char('x'));
            op.insert(u"insert"_s, text);
            allText += text + u"\n"_s;
            if (i % 7 == 0) {
                QJsonObject a;
                a.insert(u"bold"_s, true);
                op.insert(u"attributes"_s, a);
            }
            ops.append(op);
            QJsonObject line;
            line.insert(u"insert"_s, u"\n"_s);
            ops.append(line);
        }
        const QString content = QString::fromUtf8(QJsonDocument(ops).toJson(QJsonDocument::Compact));
        QVERIFY(content.size() > 900'000);
        const QString out = roundTrip(content);
        // The input keeps each line end in its own operation and has its keys in another order, so
        // the output is compared with its own second trip; text and bold are checked separately.
        QCOMPARE(roundTrip(out), out);
        const QJsonArray written = QJsonDocument::fromJson(out.toUtf8()).array();
        QString writtenText;
        int bold = 0;
        for (const auto &op : written) {
            writtenText += op.toObject().value(u"insert"_s).toString();
            bold += op.toObject().value(u"attributes"_s).toObject().value(u"bold"_s).toBool() ? 1 : 0;
        }
        QCOMPARE(writtenText, allText);
        // i runs from 0 to 4999 and 4998 is 7 times 714, so with 0 there are 715 bold lines. Plain
        // lines lie between them, so no two bold runs can join, and a run split in two would raise
        // the count.
        QCOMPARE(bold, 715);
    }
};

// Fonts and the text editor widget need an application object, which this macro creates before the
// slots run. The .moc include that follows is required because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(DeltaDocumentTest)
#include "delta_document_test.moc"
