// The plain table calls every data source shares, against the stand-in: a household list asks
// nothing without a household and only for that household's rows with one; a row made, read back,
// changed and deleted; the next place of an ordered list; and failures that stay failures (another
// household's row, an unreadable read-back).

#include "common/demo_ids.h"
#include "common/signed_in_backend.h"
#include "data/table_access.h"
#include "foundation/core/exception.h"
#include "model/core/chore/chore.h"
#include "model/core/meal/recipe_label.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

const TableAccess kRoles(QStringLiteral("recipe_roles"));
const QString kTestRole = QStringLiteral("e7000000-0000-4000-8000-000000000001");
const QString kGreensRole = QStringLiteral("78100000-0000-4000-8000-000000000011");

QJsonObject roleRow(const QString &id, const QString &groupId, const QString &name, int sortOrder) {
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("group_id"), groupId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("sort_order"), sortOrder);
    return row;
}

QJsonObject namePatch(const QString &name) {
    QJsonObject patch;
    patch.insert(QStringLiteral("name"), name);
    return patch;
}

QStringList idsOf(const QJsonArray &rows) {
    QStringList ids;
    for (const QJsonValue &row : rows) ids.append(row.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// The failure's message, or "ok".
template<typename T>
QString outcome(QCoro::Task<T> task) {
    try {
        awaitTask(std::move(task));
        return QStringLiteral("ok");
    } catch (const std::exception &) {
        return Exception::textOf(std::current_exception());
    }
}

} // namespace

class TableAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SignedInBackend> _backend;

    SupabaseClient *client() { return _backend->client.get(); }
    QString value(const QString &query) { return _backend->sql(query).trimmed(); }

private slots:
    void initTestCase() {
        QString error;
        _backend = std::make_unique<SignedInBackend>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    void init() {
        _backend->signIn(QStringLiteral("alice@kivelo.test"), demo::kSato, demo::kAliceInSato);
        _backend->sql(QStringLiteral("delete from public.recipe_roles where id = '%1'").arg(kTestRole));
    }

    void cleanupTestCase() {
        if (_backend && _backend->backend) {
            _backend->sql(QStringLiteral("delete from public.recipe_roles where id = '%1'").arg(kTestRole));
        }
    }

    // Without a household nothing is asked (not even for a backend client); with one, the rows of
    // that household only, narrowed and ordered as the caller says.
    void aHouseholdListAsksOnlyForItsHousehold() {
        _backend->signIn(QStringLiteral("alice@kivelo.test"), QString(), demo::kAliceInSato);
        SupabaseClient::setInstance(nullptr);
        const NarrowQuery byName = [](PostgrestQuery &query) { query.order(QStringLiteral("name")); };
        QCOMPARE(awaitTask(householdRows(PreferencesService{}, nullptr, kRoles, byName)), QJsonArray());

        _backend->signIn(QStringLiteral("alice@kivelo.test"), demo::kSato, demo::kAliceInSato);
        SupabaseClient::setInstance(nullptr);
        QCOMPARE(outcome(householdRows(PreferencesService{}, nullptr, kRoles, byName)),
                 QStringLiteral("Exception: Backend is not initialised"));

        const QJsonArray rows = awaitTask(householdRows(PreferencesService{}, client(), kRoles, byName));
        const QString expected = value(QStringLiteral(
            "select string_agg(id::text, ',' order by name) from public.recipe_roles where group_id = '%1'")
                                           .arg(demo::kSato));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(idsOf(rows).join(u','), expected);
    }

    void aRowIsMadeReadChangedAndDeleted() {
        const int next = awaitTask(kRoles.nextSortOrder(client(), demo::kSato));
        QCOMPARE(QString::number(next),
                 value(QStringLiteral("select coalesce(max(sort_order) + 1, 0) from public.recipe_roles "
                                      "where group_id = '%1'")
                           .arg(demo::kSato)));

        const QJsonObject made =
            awaitTask(kRoles.insertReturning(client(), roleRow(kTestRole, demo::kSato, QStringLiteral("Soup"), next)));
        QCOMPARE(made.value(QStringLiteral("name")).toString(), QStringLiteral("Soup"));
        QVERIFY(made.contains(QStringLiteral("created_at")));
        QCOMPARE(awaitTask(kRoles.nextSortOrder(client(), demo::kSato)), next + 1);

        const QJsonObject changed = awaitTask(kRoles.updateReturning(client(), kTestRole, namePatch(QStringLiteral("Stew"))));
        QCOMPARE(changed.value(QStringLiteral("name")).toString(), QStringLiteral("Stew"));
        const auto role = awaitTask(kRoles.readBackAs<RecipeRole>(client(), kTestRole));
        QVERIFY(role);
        QCOMPARE(role->name(), QStringLiteral("Stew"));
        QCOMPARE(role->sortOrder(), next);

        awaitTask(kRoles.deleteById(client(), kTestRole));
        QCOMPARE(value(QStringLiteral("select count(*) from public.recipe_roles where id = '%1'").arg(kTestRole)),
                 QStringLiteral("0"));
        QVERIFY(!awaitTask(kRoles.readBack(client(), kTestRole)));
        QVERIFY(outcome(kRoles.fetchById(client(), kTestRole)) != QStringLiteral("ok"));
    }

    // Row security decides: another household's row is neither read nor changed, and the change
    // reports the failure instead of an answer.
    void anotherHouseholdsRowStaysUnreadAndUnchanged() {
        QVERIFY(!awaitTask(kRoles.readBack(client(), kGreensRole)));
        QVERIFY(outcome(kRoles.updateReturning(client(), kGreensRole, namePatch(QStringLiteral("Taken")))) !=
                QStringLiteral("ok"));
        awaitTask(kRoles.deleteById(client(), kGreensRole));
        QCOMPARE(value(QStringLiteral("select name from public.recipe_roles where id = '%1'").arg(kGreensRole)),
                 QStringLiteral("Main dish"));
    }

    // A row the record cannot read (a label is no chore) is reported as none, like a missing one.
    void anUnreadableReadBackIsNone() {
        const QString anyRole =
            value(QStringLiteral("select id from public.recipe_roles where group_id = '%1' limit 1").arg(demo::kSato));
        QVERIFY(awaitTask(kRoles.readBack(client(), anyRole)));
        QVERIFY(!awaitTask(kRoles.readBackAs<Chore>(client(), anyRole)));
    }
};

QTEST_GUILESS_MAIN(TableAccessTest)
#include "table_access_test.moc"
