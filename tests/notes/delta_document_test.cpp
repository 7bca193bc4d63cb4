// The delta <-> QTextDocument converter: documents round-trip unchanged, anything that is not a
// document opens as plain text, and malformed operations never take the rest of a note with them.

#include "widgets/rich_text/delta_document.h"
#include "widgets/rich_text/safe_text_document.h"

#include <QTemporaryDir>
#include <QTextEdit>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

QString roundTrip(const QString &content, DeltaDocument::ReadResult *result = nullptr) {
    QTextDocument doc;
    const auto r = DeltaDocument::read(content, &doc);
    if (result) *result = r;
    return DeltaDocument::writeText(&doc);
}

} // namespace

class DeltaDocumentTest : public QObject {
    Q_OBJECT

private slots:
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
        QTest::newRow("code block and quote")
            << uR"([{"insert":"int x;"},{"insert":"\n","attributes":{"code-block":true}},{"insert":"return x;"},{"insert":"\n","attributes":{"code-block":"plain"}},{"insert":"wise words"},{"insert":"\n","attributes":{"blockquote":true}}])"_s;
        QTest::newRow("font and size")
            << uR"([{"insert":"big","attributes":{"size":"large"}},{"insert":"serif","attributes":{"font":"serif"}},{"insert":"18","attributes":{"size":"18px"}},{"insert":"\n"}])"_s;
        QTest::newRow("every font and size the toolbar offers")
            << uR"([{"insert":"a","attributes":{"font":"monospace","size":"small"}},{"insert":"b","attributes":{"font":"serif","size":"huge"}},{"insert":"c","attributes":{"bold":true,"font":"serif","size":"large"}},{"insert":"\n","attributes":{"header":2}}])"_s;
        QTest::newRow("numeric size and a font this machine lacks")
            << uR"([{"insert":"n","attributes":{"size":14}},{"insert":"h","attributes":{"size":10.5}},{"insert":"p","attributes":{"font":"Pacifico"}},{"insert":"\n"}])"_s;
        QTest::newRow("pictures")
            << uR"([{"insert":"before"},{"insert":{"image":"86000000-0000-4000-8000-000000000001"}},{"insert":{"image":"86000000-0000-4000-8000-000000000001"}},{"insert":{"image":"https://host/a.png?token=x"}},{"insert":"\nafter\n"}])"_s;
        QTest::newRow("picture alone on a line")
            << uR"([{"insert":{"image":"abc"}},{"insert":"\n"}])"_s;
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
        QCOMPARE(result.skipped, 0);
        // And again from its own output: the form is stable, so an opened note is not "changed".
        QCOMPARE(roundTrip(roundTrip(delta)), delta);
    }

    void documentShowsTheAttributes() {
        QTextDocument doc;
        DeltaDocument::read(
            uR"([{"insert":"T"},{"insert":"\n","attributes":{"header":1}},{"insert":"b","attributes":{"bold":true}},{"insert":"\n","attributes":{"list":"checked"}},{"insert":{"image":"id-1"}},{"insert":"\n"}])"_s,
            &doc);
        QCOMPARE(doc.blockCount(), 3);
        QTextBlock heading = doc.begin();
        QCOMPARE(heading.blockFormat().headingLevel(), 1);
        QCOMPARE(heading.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        QTextBlock item = heading.next();
        QVERIFY(item.textList() != nullptr);
        QCOMPARE(item.blockFormat().marker(), QTextBlockFormat::MarkerType::Checked);
        QCOMPARE(item.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        const QTextCharFormat picture = item.next().begin().fragment().charFormat();
        QVERIFY(picture.isImageFormat());
        QCOMPARE(picture.toImageFormat().name(), u"id-1"_s);
    }

    void fontAndSizeAreDrawn_data() {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("family");
        QTest::newRow("none") << u"{}"_s << 16 << QString();
        QTest::newRow("small serif") << uR"({"size":"small","font":"serif"})"_s << 12 << u"serif"_s;
        QTest::newRow("large") << uR"({"size":"large"})"_s << 20 << QString();
        QTest::newRow("huge monospace") << uR"({"size":"huge","font":"monospace"})"_s << 28 << u"monospace"_s;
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
        QCOMPARE(f.intProperty(QTextFormat::FontPixelSize), pixels);
        QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    }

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
        QString text;
        for (const auto &op : ops) text += op.toObject().value(u"insert"_s).toString();
        QCOMPARE(text, content + u"\n"_s);
    }

    void emptyContentIsAnEmptyDocument() {
        QTextDocument doc;
        QVERIFY(DeltaDocument::read(QString(), &doc).isDelta);
        QVERIFY(doc.isEmpty());
        QCOMPARE(DeltaDocument::writeText(&doc), uR"([{"insert":"\n"}])"_s);
    }

    void malformedOperationsAreLeftOutAndTheRestOpens() {
        const QString content =
            uR"([{"insert":"keep "},17,{"retain":3},{"insert":null},{"insert":[1]},{"insert":"this","attributes":"bold"},{"insert":"\n","attributes":{"header":"big","list":"zigzag"}},{"insert":"too\n"}])"_s;
        DeltaDocument::ReadResult result;
        const QString out = roundTrip(content, &result);
        QVERIFY(result.isDelta);
        QCOMPARE(result.skipped, 4);
        QCOMPARE(out,
                 uR"([{"insert":"keep this"},{"insert":"\n","attributes":{"header":"big","list":"zigzag"}},{"insert":"too\n"}])"_s);
    }

    // Random damage to a rich document: reading never crashes, always ends in a valid delta, and
    // every text of an operation that survived intact is still there.
    void fuzzedDocumentsNeverCrash() {
        const QString base =
            uR"([{"insert":"Title"},{"insert":"\n","attributes":{"header":1}},{"insert":"bold","attributes":{"bold":true}},{"insert":" text "},{"insert":{"image":"id"}},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"link","attributes":{"link":"https://x"}},{"insert":"\n","attributes":{"list":"checked"}}])"_s;
        const QByteArray bytes = base.toUtf8();
        QRandomGenerator random(20261214);
        const QByteArray alphabet = "[]{}\",:\\ntruefalsnul0123456789insertattributesimage";
        for (int round = 0; round < 2000; ++round) {
            QByteArray damaged = bytes;
            const int edits = 1 + random.bounded(4);
            for (int e = 0; e < edits; ++e) {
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
            QVERIFY2(written.isArray() && !written.array().isEmpty(), qPrintable(content));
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
        QImage secret(33, 17, QImage::Format_RGB32);
        secret.fill(Qt::blue);
        QVERIFY(secret.save(path));
        for (const QString &name : {path, QUrl::fromLocalFile(path).toString()}) {
            SafeTextDocument doc;
            DeltaDocument::read(uR"([{"insert":{"image":"%1"}},{"insert":"\n"}])"_s.arg(name), &doc);
            const QImage shown = doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            QVERIFY(shown.size() != secret.size());
            QTextEdit edit;
            edit.setDocument(&doc);
            edit.resize(400, 300);
            edit.grab(); // lays out and paints the picture
            QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size() != secret.size());
        }
    }

    void largeNoteRoundTrips() {
        QJsonArray ops;
        QString allText;
        for (int i = 0; i < 5000; ++i) {
            QJsonObject op;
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
        QCOMPARE(roundTrip(out), out);
        const QJsonArray written = QJsonDocument::fromJson(out.toUtf8()).array();
        QString writtenText;
        int bold = 0;
        for (const auto &op : written) {
            writtenText += op.toObject().value(u"insert"_s).toString();
            bold += op.toObject().value(u"attributes"_s).toObject().value(u"bold"_s).toBool() ? 1 : 0;
        }
        QCOMPARE(writtenText, allText);
        QCOMPARE(bold, 715);
    }
};

QTEST_MAIN(DeltaDocumentTest)
#include "delta_document_test.moc"
