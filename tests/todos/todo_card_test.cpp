// The todo page's card without a backend: its facts and due-date colours, the assignee marks, a
// huge title bounded and fast, the height the list is told matching the card's own, and the
// right-to-left mirror.
#include "design_system/app_theme.h"
#include "ui/widget/todo/todo_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <ctime>

using namespace kivelo;

namespace {

Todo todoWith(const QString &title, int subTasks = 0, int done = 0) {
    Todo::Fields f;
    f.id = QStringLiteral("t1");
    f.title = title;
    for (int i = 0; i < subTasks; ++i) {
        f.subTasks.append(SubTask(QStringLiteral("s%1").arg(i), QStringLiteral("Step %1").arg(i), i < done, f.id, i));
    }
    return Todo(f);
}

// `top` painted over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom) {
    // Source-over blending per channel: black at alpha 0.25 over white gives 0 * 0.25 + 1 * 0.75 =
    // 0.75. The result is opaque, which is what a grabbed pixel has to be compared with.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// Allows a difference of 3 per channel, since painting and over() may round a blend differently.
// Alpha is not compared.
bool near(const QColor &a, const QColor &b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

// Each test builds its own card and looks up the parts by object name, so renaming a child widget
// in the card breaks the lookups here. The application theme is the one piece of state shared
// between tests, and followsAThemeChange has to hand it back.
class TodoCardTest : public QObject {
    Q_OBJECT

private slots:
    void dueDateColour_data() {
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QColor>("expected");
        // Expected colours come from the active theme instead of fixed values, so a palette change
        // needs no edit here.
        const AppColors c = AppTheme::colors();
        QTest::newRow("open, yesterday") << -1 << false << c.red();
        QTest::newRow("open, today") << 0 << false << c.orange();
        QTest::newRow("open, tomorrow") << 1 << false << c.secondaryLabel();
        // The same day as the first row but completed: completion must win over the overdue red.
        QTest::newRow("done, yesterday") << -1 << true << c.tertiaryLabel();
    }
    void dueDateColour() {
        QFETCH(int, daysFromToday);
        QFETCH(bool, completed);
        QFETCH(QColor, expected);
        // A fixed day handed to the function keeps the result independent of the clock. With -1
        // the due time is 13 December at 23:30, which is overdue although it lies less than a day
        // before the 14th ends.
        const QDate today(2026, 12, 14);
        const QDate day = today.addDays(daysFromToday);
        // Late in the evening: only the day counts.
        const Timestamp due = Timestamp::local(day.year(), day.month(), day.day(), 23, 30);
        QCOMPARE(TodoCard::dueDateColor(due, completed, today), expected);
    }

    void factsAndAssignee_data() {
        QTest::addColumn<int>("subTasks");
        QTest::addColumn<int>("done");
        QTest::addColumn<bool>("toAll");
        QTest::addColumn<bool>("assigneeRowWithoutMember");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("mark");
        QTest::newRow("only a title") << 0 << 0 << false << false << QString() << QString();
        QTest::newRow("one of three done") << 3 << 1 << false << false << QStringLiteral("1/3") << QString();
        QTest::newRow("everyone") << 0 << 0 << true << false << QString() << QStringLiteral("everyoneAvatar");
        QTest::newRow("everyone wins over rows") << 0 << 0 << true << true << QString() << QStringLiteral("everyoneAvatar");
        QTest::newRow("row without member") << 0 << 0 << false << true << QString() << QStringLiteral("unknownAvatar");
    }
    void factsAndAssignee() {
        QFETCH(int, subTasks);
        QFETCH(int, done);
        QFETCH(bool, toAll);
        QFETCH(bool, assigneeRowWithoutMember);
        QFETCH(QString, count);
        QFETCH(QString, mark);
        Todo::Fields f;
        f.id = QStringLiteral("t1");
        f.title = QStringLiteral("Clean the bathroom");
        for (int i = 0; i < subTasks; ++i) f.subTasks.append(SubTask(QStringLiteral("s%1").arg(i), QStringLiteral("Step"), i < done, f.id, i));
        f.assignedToAll = toAll;
        // The assignee row names a user but carries no member data, which is the case the unknown
        // mark stands for.
        if (assigneeRowWithoutMember) f.todoAssignees.append(TodoAssignee(f.id, QStringLiteral("u1"), std::nullopt));
        TodoCard card({});
        card.resize(600, 100);
        card.setTodo(Todo(f));
        // No due date or category is set, so the sub-task count is the sole fact that can appear:
        // three steps with one done give "1/3".
        QCOMPARE(card.facts().size(), count.isEmpty() ? 0 : 1);
        if (!count.isEmpty()) QCOMPARE(card.facts().first().text, count);
        QCOMPARE(card.findChildren<QAbstractButton *>(QStringLiteral("todoSubTaskToggle")).size(), subTasks);
        // A card may hold a mark it currently hides, so finding the widget is not enough.
        // isHidden() is asked instead of isVisible() because the card itself is not shown here,
        // which would make isVisible() false for its children.
        QWidget *shown = nullptr;
        for (const char *name : {"everyoneAvatar", "unknownAvatar", "memberAvatar"}) {
            QWidget *w = card.findChild<QWidget *>(QLatin1String(name));
            if (w && !w->isHidden()) shown = w;
        }
        QCOMPARE(shown ? shown->objectName() : QString(), mark);
    }

    void aReusedCardShowsOnlyItsNewTodo() {
        TodoCard card({});
        card.resize(600, 100);
        // Five finished steps leave both toggles and a count behind if the next setTodo fails to
        // clear them.
        card.setTodo(todoWith(QStringLiteral("Many steps"), 5, 5));
        Todo::Fields f;
        f.id = QStringLiteral("t2");
        f.title = QStringLiteral("No steps");
        f.assignedToAll = true;
        card.setTodo(Todo(f));
        QCOMPARE(card.titleLines(), QStringList{QStringLiteral("No steps")});
        QVERIFY(card.findChildren<QAbstractButton *>(QStringLiteral("todoSubTaskToggle")).isEmpty());
        QVERIFY(card.facts().isEmpty());
        f.assignedToAll = false;
        card.setTodo(Todo(f));
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("everyoneAvatar"))->isHidden());
    }

    void heightMatchesTheLayout_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("subTasks");
        QTest::newRow("short") << QStringLiteral("Water the plants") << 0;
        // Forty times "word " is 200 characters with many places to break, enough to put the line
        // limit to work at this width.
        QTest::newRow("two lines") << QStringLiteral("word ").repeated(40) << 0;
        QTest::newRow("sub-tasks") << QStringLiteral("Clean") << 4;
    }
    void heightMatchesTheLayout() {
        QFETCH(QString, title);
        QFETCH(int, subTasks);
        const Todo todo = todoWith(title, subTasks);
        TodoCard card({});
        card.resize(500, TodoCard::heightFor(todo, 500));
        card.setTodo(todo);
        // Everything the card places lies inside the height the list was told.
        for (QWidget *child : card.findChildren<QWidget *>()) {
            if (!child->isHidden()) QVERIFY(card.rect().contains(child->geometry()));
        }
        QVERIFY(card.titleLines().size() <= 2);
        // One more sub-task must raise the height. Without this, a generous constant height would
        // pass the containment check above.
        QVERIFY(TodoCard::heightFor(todoWith(title, subTasks + 1), 500) > card.height());
    }

    void aHugeTitleIsBoundedAndFast() {
        // 3.9 MiB of title and a 1 MiB sub-task written by another member.
        Todo::Fields f;
        f.id = QStringLiteral("huge");
        // The title is 11 * 372000 = 4,092,000 characters and the step 10 * 104858 = 1,048,580,
        // just over 1 MiB when counted as one byte each.
        f.title = QStringLiteral("Huge title ").repeated(372000);
        f.subTasks.append(SubTask(QStringLiteral("s"), QStringLiteral("Huge step ").repeated(104858), false, f.id, 0));
        const Todo todo(f);
        // Processor time, not wall time: a loaded machine must not fail this, while laying out the
        // whole text would take seconds of processor time anywhere.
        const std::clock_t start = std::clock();
        // The measured span covers the height estimate, the layout in setTodo, showing and
        // painting. Building the strings stays outside it, since that cost is the test's own.
        TodoCard card({});
        card.resize(700, TodoCard::heightFor(todo, 700));
        card.setTodo(todo);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.grab();
        const double ms = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
        QVERIFY2(ms < 500, qPrintable(QString::number(ms)));
        QCOMPARE(card.titleLines().size(), 2);
        // U+2026 is the ellipsis: it shows that the text was cut visibly and not just dropped
        // after the second line.
        QVERIFY(card.titleLines().last().endsWith(QChar(0x2026)));
        QVERIFY(card.subTaskTitles().first().endsWith(QChar(0x2026)));
    }

    // Colours are read when painting: a theme change reaches a card on show.
    void followsAThemeChange() {
        TodoCard card({});
        card.resize(600, 100);
        card.setTodo(todoWith(QStringLiteral("Short")));
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        // Going light, dark and light again checks the change in both directions; a card that
        // cached its first colours would fail at dark.
        for (const ColorPattern pattern : {ColorPattern::light, ColorPattern::dark, ColorPattern::light}) {
            AppTheme::instance().setColors(AppColors::fromPattern(pattern));
            const QImage shot = card.grab().toImage();
            // The first point lies clear of the short title and must be plain background. The
            // second is x = 19, 3 pixels inside the toggle whose left edge sits at 16; its colour
            // is blended over the background, hence the tolerant comparison.
            QCOMPARE(shot.pixelColor(400, 30), AppTheme::colors().background());
            QVERIFY(near(shot.pixelColor(16 + 3, 14 + 14), over(AppTheme::colors().tertiaryLabel(), AppTheme::colors().background())));
        }
        // The theme object lives as long as the process, so the palette set in the loop must not
        // stay in force for the tests that follow.
        AppTheme::instance().setColors(std::nullopt);
    }

    void mirroredRightToLeft_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void mirroredRightToLeft() {
        QFETCH(Qt::LayoutDirection, direction);
        TodoCard card({});
        card.setLayoutDirection(direction);
        card.resize(600, 120);
        // The title stays Latin in both rows, so the mirroring has to come from the widget's
        // layout direction and not from the text.
        card.setTodo(todoWith(QStringLiteral("Latin title"), 1));
        const QRect check = card.findChild<QWidget *>(QStringLiteral("todoToggle"))->geometry();
        const QRect sub = card.findChild<QWidget *>(QStringLiteral("todoSubTaskToggle"))->geometry();
        const QRect title = card.titleRect();
        if (direction == Qt::LeftToRight) {
            QCOMPARE(check.left(), 16);
            // QRect::right() is the last pixel inside, so + 1 steps past the toggle before the gap
            // of 12. A toggle 24 wide spans 16 to 39 and puts the title at 52.
            QCOMPARE(title.left(), check.right() + 1 + 12);
            QVERIFY(sub.left() >= title.left());
        } else {
            // The last pixel of a card 600 wide is 599, and the margin of 16 puts the toggle's
            // right edge at 583. The title then ends 12 pixels before the toggle's left edge.
            QCOMPARE(check.right(), 600 - 1 - 16);
            QCOMPARE(title.right(), check.left() - 1 - 12);
            QVERIFY(sub.right() <= title.right());
        }
    }
};

// Creates the application object that widgets need before the first card is built.
QTEST_MAIN(TodoCardTest)
#include "todo_card_test.moc"
