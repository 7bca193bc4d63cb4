// The todo page with 2,000 todos of one household in the stand-in: the time from constructing the
// page to the first paint of its filled list (the read function, the mapping, the sorting and the
// widgets), in three fresh runs, and the memory the process holds before and after.

#include "design_system/app_theme.h"
#include "data/todo_data_source.h"
#include "state/todo/todo_state.h"
#include "todos/todo_backend_fixture.h"
#include "ui/page/desktop_todo_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

using namespace kivelo;
using namespace kivelo::test;

namespace {

constexpr int kTodos = 2000;

// Resident and peak memory of this process in KiB.
std::pair<long, long> memoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    long rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) rss = line.mid(6).trimmed().split(' ').first().toLong();
            if (line.startsWith("VmHWM:")) peak = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return {rss, peak};
}

// Notes the first paint of the list's contents.
class PaintProbe : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QString error;
    TodoBackendFixture fx(&error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    fx.signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice);
    fx.restoreSeed();
    // 2,000 todos: every third with a due date, every fourth in a category, every fifth with three
    // sub-tasks, every seventh assigned to Bob, every tenth completed.
    fx.sql(QStringLiteral(
        "insert into public.todos (id, title, group_id, created_user_id, category_id, due_date, completed, created_at, "
        "updated_at) select gen_random_uuid(), 'Bench todo ' || n, '%1', '%2', "
        "case when n % 4 = 0 then '61000000-0000-4000-8000-000000000001'::uuid end, "
        "case when n % 3 = 0 then localtimestamp + (n - 1000) * interval '1 hour' end, n % 10 = 0, "
        "now() - n * interval '1 minute', now() from generate_series(1, %3) n;"
        "insert into public.todo_subtasks (id, todo_id, title, sort_order) select gen_random_uuid(), t.id, "
        "'Step ' || s, s from public.todos t, generate_series(0, 2) s where t.title like 'Bench todo %' "
        "and (substring(t.title from 12)::int) % 5 = 0;"
        "insert into public.todo_assignees (todo_id, user_id) select id, '%4' from public.todos where title like "
        "'Bench todo %' and (substring(title from 12)::int) % 7 = 0;")
               .arg(kSatoFamily, kAlice)
               .arg(kTodos)
               .arg(kBob));

    // The read alone: the function's answer and its mapping, without any widget.
    QList<qint64> reads;
    for (int run = 0; run < 3; ++run) {
        TodoDataSource source;
        QElapsedTimer timer;
        timer.start();
        const QList<Todo> todos = awaitTask(source.fetchTodos(true));
        reads.append(timer.elapsed());
        Q_UNUSED(todos);
    }
    std::sort(reads.begin(), reads.end());

    const auto before = memoryKiB();
    std::pair<long, long> withPage{0, 0};
    QList<qint64> times;
    qint64 cards = 0;
    for (int run = 0; run < 3; ++run) {
        ProviderContainer container;
        container.set(includeCompletedProvider, true);
        QWidget window;
        window.resize(1200, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        PaintProbe probe;
        QElapsedTimer timer;
        timer.start();
        auto *page = new DesktopTodoPage(container, &window);
        layout->addWidget(page);
        window.show();
        QScrollArea *list = nullptr;
        const bool done = QTest::qWaitFor(
            [&] {
                if (!list) {
                    list = page->findChild<QScrollArea *>(QStringLiteral("todoList"));
                    if (list) list->viewport()->installEventFilter(&probe);
                }
                return probe.painted;
            },
            120000);
        const qint64 ms = timer.elapsed();
        if (!done) {
            std::fprintf(stderr, "the list was not painted\n");
            return 1;
        }
        cards = page->findChildren<QWidget *>(QRegularExpression(QStringLiteral("^todoCard_"))).size();
        times.append(ms);
        if (run == 0) withPage = memoryKiB();
    }
    const auto after = memoryKiB();
    std::sort(times.begin(), times.end());
    std::printf("| todos shown | read + mapping (median) | page opened to list painted: fastest / median / slowest "
                "| RSS before | RSS with the page | RSS after 3 runs | peak RSS |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::printf("| %lld | %lld ms | %lld / %lld / %lld ms | %.1f MiB | %.1f MiB | %.1f MiB | %.1f MiB |\n",
                static_cast<long long>(cards), static_cast<long long>(reads.at(1)),
                static_cast<long long>(times.at(0)), static_cast<long long>(times.at(1)),
                static_cast<long long>(times.at(2)), before.first / 1024.0, withPage.first / 1024.0, after.first / 1024.0,
                after.second / 1024.0);
    fx.restoreSeed();
    return 0;
}
