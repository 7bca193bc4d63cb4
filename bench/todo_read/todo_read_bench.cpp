// The read of 2,000 todos split into its parts: the database function alone (its execution time as
// the signed-in member, policies applied), the same call through the gateway (HTTP, JWT check,
// transfer; nothing parsed), the JSON parse of that answer, the client's mapping into records, and
// the data source's fetchTodos end to end. Medians of several runs.

#include "../common/bench_support.h"
#include "data/todo_data_source.h"
#include "foundation/core/json_reader.h"
#include "todos/todo_backend_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef KIVELO_BENCH_SIMDJSON
#include <simdjson.h>
#endif

using namespace kivelo;
using namespace kivelo::test;

namespace {

constexpr int kTodos = 2000; // × KIVELO_BENCH_SCALE
constexpr int kRuns = 9;
const QString kAliceAccount = QStringLiteral("00000000-0000-4000-8000-000000000001");

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Milliseconds of each of `runs` calls.
QList<double> timed(const std::function<void()> &work, int runs = kRuns) {
    QList<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        ms.append(timer.nsecsElapsed() / 1e6);
    }
    return ms;
}

// The mapping as it was before the record tables and the path-on-failure lists, kept here so both
// run against the same answer under the same machine load.
Todo previousTodoFromRow(const QJsonObject &element) {
    const JsonReader outer(element);
    const JsonReader r(outer.object(QStringLiteral("todo")));
    Todo::Fields f;
    f.id = r.string(QStringLiteral("id"));
    f.title = r.string(QStringLiteral("title"));
    f.description = r.stringOrNull(QStringLiteral("description"));
    f.isCompleted = r.boolean(QStringLiteral("completed"), false);
    f.dueDate = r.timestampOrNull(QStringLiteral("due_date"));
    if (const auto category = r.objectOrNull(QStringLiteral("category"))) {
        const JsonReader c(*category);
        f.categoryId = c.stringOrNull(QStringLiteral("id"));
        f.categoryName = c.stringOrNull(QStringLiteral("name"));
        f.categoryColor = c.stringOrNull(QStringLiteral("color"));
    }
    f.groupId = r.string(QStringLiteral("group_id"));
    f.createdUserId = r.string(QStringLiteral("created_user_id"), QString());
    f.createdAt = r.timestamp(QStringLiteral("created_at"));
    f.updatedAt = r.timestamp(QStringLiteral("updated_at"));
    f.completedAt = r.timestampOrNull(QStringLiteral("completed_at"));
    const QString id = f.id;
    f.subTasks = r.listOrEmpty(QStringLiteral("subtasks"), [&id](const QJsonObject &o) {
        const JsonReader s(o);
        return SubTask(s.string(QStringLiteral("id")), s.string(QStringLiteral("title")),
                       s.boolean(QStringLiteral("completed"), false), id, s.integer(QStringLiteral("sort_order"), 0));
    });
    f.assignedToAll = r.boolean(QStringLiteral("assigned_to_all"), false);
    f.todoAssignees = r.listOrEmpty(QStringLiteral("todo_assignees"), [&id](const QJsonObject &o) {
        const JsonReader a(o);
        return TodoAssignee(id, a.string(QStringLiteral("user_id")), a.objectOrNull(QStringLiteral("user")));
    });
    return Todo(std::move(f));
}

#ifdef KIVELO_BENCH_SIMDJSON
// Visits every value of the answer with simdjson's on-demand parser and copies every string into a
// QString, as a mapping would have to: the parser's share of a read, to set beside QJsonDocument's.
qsizetype visit(simdjson::ondemand::value value) {
    qsizetype strings = 0;
    switch (value.type().value()) {
    case simdjson::ondemand::json_type::array:
        for (auto element : value.get_array()) strings += visit(element.value());
        break;
    case simdjson::ondemand::json_type::object:
        for (auto field : value.get_object()) strings += visit(field.value());
        break;
    case simdjson::ondemand::json_type::string: {
        const std::string_view text = value.get_string().value();
        strings += QString::fromUtf8(text.data(), qsizetype(text.size())).isEmpty() ? 0 : 1;
        break;
    }
    default: break; // a value not read is stepped over by the iteration
    }
    return strings;
}
#endif

} // namespace

static int measure(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString error;
    TodoBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.fillBenchHousehold(bench::scaled(kTodos));
    bench::answerErrorsIfAsked();

    // The function as the signed-in member would run it, timed by the database itself.
    QList<double> database;
    for (int run = 0; run < kRuns; ++run) {
        const QString out = fx.sql(QStringLiteral("begin; set local role authenticated;"
                                                  "select set_config('request.jwt.claims', '{\"sub\":\"%1\","
                                                  "\"role\":\"authenticated\"}', true);"
                                                  "explain (analyze, format json) select * from "
                                                  "public.fetch_todo_by_date_v3('%2'); commit;")
                                       .arg(kAliceAccount, kSatoFamily));
        const auto m = QRegularExpression(QStringLiteral("\"Execution Time\": ([0-9.]+)")).match(out);
        if (!m.hasMatch()) {
            std::fprintf(stderr, "no execution time in: %s\n", qPrintable(out.left(400)));
            return 1;
        }
        database.append(m.captured(1).toDouble());
    }

    const QString token = fx.backend->accessToken(QStringLiteral("alice@kivelo.test"));
    const QByteArray arguments = QJsonDocument(QJsonObject{{QStringLiteral("_group_id"), kSatoFamily}})
                                     .toJson(QJsonDocument::Compact);
    QByteArray body;
    const QList<double> gateway = timed([&] {
        body = fx.backend->rest("POST", QStringLiteral("/rest/v1/rpc/fetch_todo_by_date_v3"), token, arguments).body;
    });

    QJsonArray rows;
    const QList<double> parse = timed([&] { rows = QJsonDocument::fromJson(body).array(); });
    // QJsonDocument's parse followed by reading every string out as QString, the same work as the
    // simdjson row below.
    const QList<double> parseAndRead = timed([&] {
        const QJsonArray parsed = QJsonDocument::fromJson(body).array();
        qsizetype strings = 0;
        std::function<void(const QJsonValue &)> walk = [&](const QJsonValue &value) {
            if (value.isArray()) {
                for (const QJsonValue &element : value.toArray()) walk(element);
            } else if (value.isObject()) {
                const QJsonObject object = value.toObject();
                for (auto it = object.begin(); it != object.end(); ++it) walk(it.value());
            } else if (value.isString()) {
                strings += value.toString().isEmpty() ? 0 : 1;
            }
        };
        for (const QJsonValue &row : parsed) walk(row);
        Q_UNUSED(strings);
    });
#ifdef KIVELO_BENCH_SIMDJSON
    simdjson::ondemand::parser parser;
    const QList<double> simd = timed([&] {
        const simdjson::padded_string padded(body.constData(), size_t(body.size()));
        auto document = parser.iterate(padded);
        qsizetype strings = 0;
        for (auto row : document.get_array()) strings += visit(row.value());
        Q_UNUSED(strings);
    });
#endif

    // The two mappings take turns so that both see the same machine load.
    qsizetype mapped = 0;
    QList<double> mapping;
    QList<double> previousMapping;
    for (int run = 0; run < kRuns; ++run) {
        mapping += timed([&] { mapped = TodoDataSource::todosFromRows(rows).size(); }, 1).first();
        previousMapping += timed([&] { mapped = JsonReader::rows(rows, &previousTodoFromRow).size(); }, 1).first();
    }

    TodoDataSource source;
    const QList<double> endToEnd = timed([&] { mapped = awaitTask(source.fetchTodos(true)).size(); });

    std::printf("%lld todos, answer %.1f KiB, medians of %d runs\n\n", static_cast<long long>(mapped),
                body.size() / 1024.0, kRuns);
    std::printf("| part | median ms |\n|---|---|\n");
    std::printf("| database function (execution time) | %.1f |\n", median(database));
    std::printf("| through the gateway (HTTP, nothing parsed) | %.1f |\n", median(gateway));
    std::printf("| JSON parse of the answer | %.1f |\n", median(parse));
    std::printf("| QJsonDocument: parse and read every string | %.1f |\n", median(parseAndRead));
#ifdef KIVELO_BENCH_SIMDJSON
    std::printf("| simdjson on-demand: parse and read every string | %.1f |\n", median(simd));
#else
    std::printf("| simdjson on-demand: parse and read every string | not built (libsimdjson-dev absent) |\n");
#endif
    std::printf("| mapping into records | %.1f |\n", median(mapping));
    std::printf("| mapping as it was before | %.1f |\n", median(previousMapping));
    std::printf("| fetchTodos end to end | %.1f |\n", median(endToEnd));
    fx.restoreSeed();
    return 0;
}

int main(int argc, char **argv) {
    return kivelo::bench::runBenchmark([&] { return measure(argc, argv); });
}
