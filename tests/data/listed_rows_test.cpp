// A list read leaves out a row this client cannot read (another member's client stored a time it
// does not take, e.g. "infinity") and shows the others: the page never fails for everyone.
#include "data/note_data_source.h"
#include "data/todo_data_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>

using namespace kivelo;

namespace {

// The id doubles as the title, and only updated_at varies between rows, so that one time decides
// whether a row can be read.
QJsonObject noteRow(const QString &id, const QString &updatedAt) {
    return {{"id", id},           {"title", id},         {"content", "text"},          {"group_id", "g"},
            {"created_user_id", "m"}, {"updated_at", updatedAt}, {"created_at", "2026-03-01T10:00:00+00:00"}};
}

QJsonObject todoRow(const QString &id, const QString &completedAt) {
    return {{"todo", QJsonObject{{"id", id}, {"title", id}, {"group_id", "g"}, {"completed", true},
                                 {"created_at", "2026-03-01T10:00:00+00:00"}, {"updated_at", "2026-03-01T10:00:00+00:00"},
                                 {"completed_at", completedAt}}}};
}

using Reader = std::function<QStringList(const QJsonArray &)>;

template<typename Record>
QStringList idsOf(const QList<Record> &records) {
    QStringList out;
    for (const Record &r : records) out.append(r.id());
    return out;
}

} // namespace

// QFETCH and addColumn pass values through Qt's meta-type system, which has to know this
// std::function type.
Q_DECLARE_METATYPE(Reader)

class ListedRowsTest : public QObject {
    Q_OBJECT

private slots:
    void unreadableRowIsLeftOut_data() {
        QTest::addColumn<QJsonArray>("rows");
        QTest::addColumn<Reader>("reader");
        const QString ok = QStringLiteral("2026-03-04T10:00:00+00:00");
        QTest::newRow("note page")
            << QJsonArray{noteRow("a", ok), noteRow("b", "infinity"), noteRow("c", ok)}
            << Reader([](const QJsonArray &rows) { return idsOf(NoteDataSource::listedNotesFromRows(rows)); });
        QTest::newRow("todos")
            << QJsonArray{todoRow("a", ok), todoRow("b", "infinity"), todoRow("c", ok)}
            << Reader([](const QJsonArray &rows) { return idsOf(TodoDataSource::todosFromRows(rows)); });
    }

    void unreadableRowIsLeftOut() {
        QFETCH(QJsonArray, rows);
        QFETCH(Reader, reader);
        // This has to be set before the reader runs. It also makes the test fail if the warning
        // never comes, so a row dropped silently is caught. The [1] is the zero-based place of "b"
        // in the input a, b, c.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("left out an unreadable .*\\[1\\]")));
        // Both neighbours of the bad row must remain, in their input order, so reading may not
        // stop at the bad row.
        QCOMPARE(reader(rows), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }
};

QTEST_GUILESS_MAIN(ListedRowsTest)
#include "listed_rows_test.moc"
