// The record field tables: each reader rule on missing, null, wrong and present values, the number
// rules at their edges, a field's own reader, the record named in failures, and a hash that tells
// a missing value from an empty one.

#include "foundation/core/record_fields.h"

#include <QJsonDocument>
#include <QtTest>

using namespace kivelo;
using record::Read;

namespace {

// Runs one small record through a field table and checks what that table alone decides. The JSON
// text goes through parse into kSample, which picks a rule per field, calls readMood for the mood,
// and gives back a Sample or throws. The same table then serves the text form, JSON output,
// equality and hash, so a change to its rules or field order shows up in the expected strings
// below.
enum class Mood { calm, busy };
QString toWire(Mood m) { return m == Mood::calm ? QStringLiteral("calm") : QStringLiteral("busy"); }
QString toString(Mood m) { return m == Mood::calm ? QStringLiteral("Mood.calm") : QStringLiteral("Mood.busy"); }

struct Sample {
    QString id = {};
    // The default is 7 rather than 0, so a row that falls back to it can be told from one that
    // read a zero.
    int count = 7;
    std::optional<int> width = {};
    qint64 size = 0;
    std::optional<QString> note = {};
    Mood mood = Mood::calm;
};

Mood readMood(const JsonReader &r, const QString &key) {
    const QString wire = r.string(key);
    // Unknown words must be refused here, because the last line turns whatever is not calm into
    // busy: without this check "sad" would read as Mood.busy.
    if (wire != toWire(Mood::calm) && wire != toWire(Mood::busy)) {
        throw RecordFormatException(key, QStringLiteral("unknown mood"));
    }
    return wire == toWire(Mood::calm) ? Mood::calm : Mood::busy;
}

// The order of the entries is the order of the text form and of the written JSON.
const auto kSample = record::describe<Sample>(
    "Sample",
    record::field("id", &Sample::id, "id", Read::required),
    record::field("count", &Sample::count, "count", Read::orDefault),
    record::field("width", &Sample::width, "width", Read::nullable | Read::anyNumber),
    record::field("size", &Sample::size, "size", Read::orDefault | Read::anyNumber),
    record::field("note", &Sample::note, "note", Read::nullable),
    record::field("mood", &Sample::mood, "mood", Read::orDefault, readMood));

// Text that is not a JSON object gives an empty object, so a typo in a row shows up as a missing
// id.
QJsonObject parse(const QByteArray &json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

class RecordFieldsTest : public QObject {
    Q_OBJECT

private slots:
    void readsByRule_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // the text form, or "key|problem" of the failure
        QTest::newRow("defaults and nulls") << QByteArray(R"({"id":"a","count":null,"width":null})")
                                            << "Sample(id: a, count: 7, width: null, size: 0, note: null, mood: Mood.calm)";
        // Fractions are cut towards zero: 4.9 becomes 4 and -3.5 becomes -3, not -4. The empty
        // note stays a present, empty text, while a missing one prints as null.
        QTest::newRow("present values") << QByteArray(R"({"id":"a","count":2,"width":4.9,"size":-3.5,"note":"","mood":"busy"})")
                                        << "Sample(id: a, count: 2, width: 4, size: -3, note: , mood: Mood.busy)";
        QTest::newRow("required missing") << QByteArray(R"({"count":1})") << "id|missing (reading Sample)";
        QTest::newRow("required null") << QByteArray(R"({"id":null})") << "id|expected string, got null (reading Sample)";
        QTest::newRow("whole number only") << QByteArray(R"({"id":"a","count":1.5})")
                                           << "count|expected integer, got 1.5 (reading Sample)";
        QTest::newRow("defaulted, wrong type") << QByteArray(R"({"id":"a","count":"1"})")
                                               << "count|expected integer, got string (reading Sample)";
        QTest::newRow("any number past int") << QByteArray(R"({"id":"a","width":2147483648})")
                                             << "width|number out of range (reading Sample)";
        // The fraction does not count against the range: 2147483647.9 is cut to the largest int,
        // while 2147483648 in the row above is refused.
        QTest::newRow("any number at int max") << QByteArray(R"({"id":"a","width":2147483647.9})")
                                               << "Sample(id: a, count: 7, width: 2147483647, size: 0, note: null, mood: Mood.calm)";
        // 1e19 lies above the 64-bit maximum of about 9.22e18.
        QTest::newRow("any number past int64") << QByteArray(R"({"id":"a","size":1e19})")
                                               << "size|number out of range (reading Sample)";
        QTest::newRow("own reader refuses") << QByteArray(R"({"id":"a","mood":"sad"})")
                                            << "mood|unknown mood (reading Sample)";
        QTest::newRow("own reader not asked for null") << QByteArray(R"({"id":"a","mood":null})")
                                                       << "Sample(id: a, count: 7, width: null, size: 0, note: null, mood: Mood.calm)";
    }

    void readsByRule() {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QString actual;
        try {
            // A result and a failure both end up in one string, so a row that reads when it should
            // fail, or the reverse, fails the comparison too.
            actual = kSample.toString(kSample.readNamed(parse(json)));
        } catch (const RecordFormatException &e) {
            actual = e.key() + QLatin1Char('|') + e.problem();
        }
        QCOMPARE(actual, expected);
    }

    // A failure already naming an embedded record keeps that name; the plain read names none.
    void failureNamesTheInnermostRecord() {
        const RecordFormatException inner(QStringLiteral("url"), QStringLiteral("missing (reading Avatar)"));
        QCOMPARE(kSample.named(inner).problem(), inner.problem());
        try {
            kSample.read(parse(R"({})"));
            QFAIL("read did not fail");
        } catch (const RecordFormatException &e) {
            QCOMPARE(e.problem(), QStringLiteral("missing"));
        }
    }

    void writesComparesAndHashes() {
        const Sample a = kSample.read(parse(R"({"id":"a","note":null,"mood":"busy","size":5})"));
        // Fields absent from the input are written out as well, count as 7 and width as null.
        QCOMPARE(kSample.toJson(a).toJson(),
                 QByteArray(R"({"id":"a","count":7,"width":null,"size":5,"note":null,"mood":"busy"})"));
        QVERIFY(kSample.equal(a, kSample.read(kSample.toJson(a).toJsonObject())));
        Sample empty = a;
        // The optional now holds a value, an empty string, where a.note holds none.
        empty.note = QString();
        QVERIFY(!kSample.equal(a, empty));
        QVERIFY(kSample.hash(a, 0) != kSample.hash(empty, 0));
        QCOMPARE(kSample.hash(a, 0), kSample.hash(Sample(a), 0));
    }
};

QTEST_GUILESS_MAIN(RecordFieldsTest)
#include "record_fields_test.moc"
