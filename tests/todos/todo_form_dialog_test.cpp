// The todo form dialog without a backend: the due date and time boxes as dates and times are
// picked and cleared, the title check, the sub-task badge and the category colour rule.

#include "design_system/app_colors.h"
#include "foundation/preference_store.h"
#include "data/preferences_service.h"
#include "platform/await_task.h"
#include "state/todo/add_todo_notifier.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/widget/todo/todo_ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;

class TodoFormDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<ProviderContainer> _container;
    QPointer<TodoFormDialog> _dialog;

    const AddTodoState &state() { return _container->read(addTodoNotifierProvider); }

    TodoFormDialog *open(std::optional<Todo> todo) {
        _dialog = new TodoFormDialog(*_container, std::move(todo), std::nullopt, nullptr);
        _dialog->show();
        if (!QTest::qWaitFor([&] { return _dialog->isInitialised(); }, 5000)) return nullptr;
        return _dialog;
    }

    QPushButton *button(const char *name) { return _dialog->findChild<QPushButton *>(QLatin1String(name)); }

private slots:
    void initTestCase() {
        PreferenceStore::setFilePath(_dir.filePath(QStringLiteral("prefs.json")));
        awaitTask(PreferencesService().saveGroupId(QStringLiteral("g")));
        awaitTask(PreferencesService().saveUserId(QStringLiteral("me")));
    }

    void init() { _container = std::make_unique<ProviderContainer>(); }

    void cleanup() {
        delete _dialog;
        _container.reset();
    }

    // A date alone is at 00:00; a time then another date keeps the time; Clear drops both and
    // hides the time box.
    void dateAndTimeOfANewTodo() {
        TodoFormDialog *dialog = open(std::nullopt);
        QVERIFY(dialog);
        QVERIFY(button("todoTimeBox")->isHidden());
        QVERIFY(button("todoClearDate")->isHidden());
        QCOMPARE(button("todoDateBox")->text(), QStringLiteral("Select date"));

        dialog->applyPickedDate(QDate(2026, 3, 4));
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 3, 4));
        QVERIFY(!state().includeTime());
        QVERIFY(!button("todoTimeBox")->isHidden());
        QCOMPARE(button("todoTimeBox")->text(), QStringLiteral("Time"));
        QCOMPARE(button("todoDateBox")->text(), QStringLiteral("Wed, Mar 4, 2026"));

        dialog->applyPickedTime(QTime(14, 30));
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 3, 4, 14, 30));
        QCOMPARE(button("todoTimeBox")->text(), QStringLiteral("14:30"));
        dialog->applyPickedDate(QDate(2026, 3, 10));
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 3, 10, 14, 30));

        QTest::mouseClick(button("todoClearDate"), Qt::LeftButton);
        QVERIFY(!state().dueDate() && !state().includeTime());
        QVERIFY(button("todoTimeBox")->isHidden());
    }

    // A stored 14:30 shows "Time" until a time is picked; another date without a time is 00:00.
    void dateOfAnEditedTodo() {
        const Todo todo({.id = QStringLiteral("t1"), .title = QStringLiteral("Dentist"),
                         .dueDate = Timestamp::local(2026, 5, 10, 14, 30), .groupId = QStringLiteral("g"),
                         .createdAt = Timestamp::utc(2026, 1, 1), .updatedAt = Timestamp::utc(2026, 1, 1)});
        TodoFormDialog *dialog = open(todo);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("todoTitleField"))->text(), QStringLiteral("Dentist"));
        QCOMPARE(button("todoTimeBox")->text(), QStringLiteral("Time"));
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 5, 10, 14, 30)); // kept when saved untouched
        dialog->applyPickedDate(QDate(2026, 5, 12));
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 5, 12));
        QVERIFY(!button("todoFormDelete")->isHidden());
    }

    // A blank title is refused under the field and nothing is sent; the message stays while typing.
    void blankTitleIsRefused() {
        TodoFormDialog *dialog = open(std::nullopt);
        QVERIFY(dialog);
        auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("todoTitleField"));
        QTest::keyClicks(title, QStringLiteral("   "));
        QTest::mouseClick(button("todoFormSave"), Qt::LeftButton);
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("todoTitleError"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Please enter a title"));
        QVERIFY(!state().isLoading());
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(title, QStringLiteral("x"));
        QVERIFY(error->isVisible());
    }

    // The badge counts done rows; the input adds trimmed text and ignores blanks.
    void subTaskBadge() {
        TodoFormDialog *dialog = open(std::nullopt);
        QVERIFY(dialog);
        auto *badge = dialog->findChild<QLabel *>(QStringLiteral("todoSubTaskBadge"));
        QVERIFY(badge->isHidden());
        auto *input = dialog->findChild<QLineEdit *>(QStringLiteral("todoSubTaskInput"));
        for (const QString &text : {QStringLiteral(" Milk "), QStringLiteral("   "), QStringLiteral("Eggs")}) {
            QTest::keyClicks(input, text);
            QTest::keyClick(input, Qt::Key_Return);
        }
        QCOMPARE(state().subTasks().size(), 2);
        QCOMPARE(state().subTasks().first().title(), QStringLiteral("Milk"));
        QCOMPARE(input->text(), QString()); // emptied after an add, also the blank one stays empty
        QVERIFY(!badge->isHidden());
        QCOMPARE(badge->text(), QStringLiteral("0/2"));
        const auto toggles = dialog->findChildren<QPushButton *>(QStringLiteral("todoSubTaskToggle"));
        QCOMPARE(toggles.size(), 2);
        QTest::mouseClick(toggles.first(), Qt::LeftButton);
        QTRY_COMPARE(badge->text(), QStringLiteral("1/2"));
    }

    void categoryColour_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argb"); // empty: no colour
        QTest::newRow("#RRGGBB") << QStringLiteral("#FF0000") << QStringLiteral("#ffff0000");
        QTest::newRow("#AARRGGBB") << QStringLiteral("#80FF0000") << QStringLiteral("#80ff0000");
        QTest::newRow("green") << QStringLiteral("#4CAF50") << QStringLiteral("#ff4caf50");
        QTest::newRow("no hash") << QStringLiteral("FF0000") << QStringLiteral("#ff2d3541");
        QTest::newRow("short") << QStringLiteral("#F00") << QStringLiteral("#ff2d3541");
        QTest::newRow("five digits") << QStringLiteral("#4CAF5") << QStringLiteral("#ff2d3541");
        QTest::newRow("not hex") << QStringLiteral("#GGGGGG") << QStringLiteral("#ff2d3541");
        QTest::newRow("null") << QString() << QString();
    }

    void categoryColour() {
        QFETCH(QString, text);
        QFETCH(QString, argb);
        const auto color = TodoUi::categoryColor(text.isNull() ? std::nullopt : std::optional<QString>(text));
        QCOMPARE(color.has_value(), !argb.isEmpty());
        if (color) QCOMPARE(color->name(QColor::HexArgb), argb);
    }
};

QTEST_MAIN(TodoFormDialogTest)
#include "todo_form_dialog_test.moc"
