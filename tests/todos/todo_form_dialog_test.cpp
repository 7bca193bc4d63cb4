// The todo form dialog without a backend: the due date and time boxes as dates and times are
// picked and cleared, the title check, the sub-task badge, the category colour rule, what Enter,
// Escape and a click outside do, and how an open form follows the theme and the language.

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "foundation/preference_store.h"
#include "data/preferences_service.h"
#include "platform/await_task.h"
#include "state/todo/add_todo_notifier.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/components/ui_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;

class TodoFormDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    std::unique_ptr<ProviderContainer> _container;
    QPointer<TodoFormDialog> _dialog;

    const AddTodoState &state() { return _container->read(addTodoNotifierProvider); }

    std::unique_ptr<QWidget> _window;

    static Todo dentist() {
        return Todo({.id = QStringLiteral("t1"), .title = QStringLiteral("Dentist"),
                     .dueDate = Timestamp::local(2026, 5, 10, 14, 30), .groupId = QStringLiteral("g"),
                     .createdAt = Timestamp::utc(2026, 1, 1), .updatedAt = Timestamp::utc(2026, 1, 1)});
    }

    // Without a host, the dialog is a window of its own; with one, it lies inside the host window
    // as it does in the client.
    TodoFormDialog *open(std::optional<Todo> todo, bool hosted = false) {
        if (hosted) {
            _window = std::make_unique<QWidget>();
            _window->resize(900, 760);
            _window->show();
            if (!QTest::qWaitForWindowActive(_window.get())) return nullptr;
        }
        _dialog = new TodoFormDialog(*_container, std::move(todo), std::nullopt, _window.get());
        _dialog->open();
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
        _window.reset();
        _container.reset();
        AppTheme::instance().setColors(std::nullopt);
    }

    QLineEdit *field(const char *name) { return _dialog->findChild<QLineEdit *>(QLatin1String(name)); }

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
        TodoFormDialog *dialog = open(dentist());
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

    // Sub-tasks added one after another in a window of the default size: each new row and the
    // field to type the next one stay in view (they were added below the visible part).
    void addedSubTasksStayInView() {
        TodoFormDialog *dialog = open(std::nullopt, true);
        QVERIFY(dialog);
        _window->resize(1200, 800);
        auto *input = dialog->findChild<QLineEdit *>(QStringLiteral("todoSubTaskInput"));
        QVERIFY(input);
        auto *scroll = dialog->findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Where the user clicks it to type.
        scroll->ensureWidgetVisible(input);
        input->setFocus();
        for (int i = 1; i <= 12; ++i) {
            QTest::keyClicks(input, QStringLiteral("Step %1").arg(i));
            QTest::keyClick(input, Qt::Key_Return);
            const auto inView = [&] {
                const QRect shown = scroll->viewport()->rect();
                const QRect field(input->mapTo(scroll->viewport(), QPoint(0, 0)), input->size());
                return shown.contains(field);
            };
            QTRY_VERIFY2(inView(), qPrintable(QStringLiteral("after sub-task %1").arg(i)));
        }
        QCOMPARE(state().subTasks().size(), 12);
    }

    void enterInAField_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("subTasks");
        QTest::newRow("sub-task field of a new todo") << false << QStringLiteral("todoSubTaskInput") << 1;
        QTest::newRow("title field of an edited todo") << true << QStringLiteral("todoTitleField") << 0;
    }

    // Enter in a field does that field's action and nothing else: no button of the dialog acts as
    // a default button, so the due date and time stay, nothing closes, and a sub-task is added
    // only from its own field.
    void enterInAField() {
        QFETCH(bool, editing);
        QFETCH(QString, field);
        QFETCH(int, subTasks);
        TodoFormDialog *dialog = open(editing ? std::optional<Todo>(dentist()) : std::nullopt, true);
        QVERIFY(dialog);
        dialog->applyPickedDate(QDate(2026, 3, 4));
        dialog->applyPickedTime(QTime(14, 30));
        QSignalSpy finished(dialog, &QDialog::finished);
        auto *input = dialog->findChild<QLineEdit *>(field);
        input->setFocus();
        QTest::keyClicks(input, QStringLiteral(" Milk"));
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClick(input, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(state().subTasks().size(), subTasks);
        QCOMPARE(*state().dueDate(), Timestamp::local(2026, 3, 4, 14, 30));
        QVERIFY(state().includeTime());
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);
    }

    void escapeAndClickOutside_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape, nothing typed") << false << true << true;
        QTest::newRow("click outside, nothing typed") << false << false << true;
        QTest::newRow("Escape after typing") << true << true << false;
        QTest::newRow("click outside after typing") << true << false << false;
    }

    // Escape and a click outside close an untouched form; once something is typed only Cancel or
    // the close button do, so a stray key or click never loses it.
    void escapeAndClickOutside() {
        QFETCH(bool, typed);
        QFETCH(bool, escape);
        QFETCH(bool, closes);
        QPointer<TodoFormDialog> dialog = open(std::nullopt, true);
        QVERIFY(dialog);
        QCOMPARE(dialog->geometry(), _window->rect());
        QVERIFY(!dialog->card()->geometry().contains(QPoint(5, 5)));
        if (typed) QTest::keyClicks(field("todoTitleField"), QStringLiteral("Milk"));
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(!dialog || !dialog->isVisible(), closes);
        if (!closes) {
            QCOMPARE(field("todoTitleField")->text(), QStringLiteral("Milk"));
            QTest::mouseClick(button("todoFormCancel"), Qt::LeftButton);
            QVERIFY(!dialog || !dialog->isVisible());
        }
    }

    // A theme change reaches the open form: its fields, labels and rows take the new colours.
    void followsTheTheme() {
        TodoFormDialog *dialog = open(dentist(), true);
        QVERIFY(dialog);
        const AppColors dark = AppColors::fromPattern(ColorPattern::dark);
        AppTheme::instance().setColors(dark);
        auto *heading = dialog->findChild<QLabel *>(QStringLiteral("todoFormHeading"));
        QCOMPARE(heading->palette().color(QPalette::WindowText), dark.label());
        QVERIFY(dialog->findChild<QWidget *>(QStringLiteral("todoFormBody"))
                    ->styleSheet()
                    .contains(UiKit::hex(dark.background())));
        QVERIFY(button("todoCategoryRow")->styleSheet().contains(UiKit::hex(dark.secondaryBackground())));
        auto *value = button("todoDateBox");
        QVERIFY(value->styleSheet().contains(UiKit::hex(dark.label())));
    }

    // A change of the language reaches the open form; what was typed stays.
    void followsTheLanguage() {
        TodoFormDialog *dialog = open(std::nullopt, true);
        QVERIFY(dialog);
        QTest::keyClicks(field("todoTitleField"), QStringLiteral("Milch kaufen"));
        QTest::keyClicks(field("todoSubTaskInput"), QStringLiteral("Vollmilch"));
        awaitTask(LocaleSettings::instance().setLocale(AppLocale::de));
        const QString heading = dialog->findChild<QLabel *>(QStringLiteral("todoFormHeading"))->text();
        const QString cancel = button("todoFormCancel")->text();
        const QString placeholder = field("todoSubTaskInput")->placeholderText();
        const QString dateBox = button("todoDateBox")->text();
        const QList<QString> german{t().todo().add(), t().common().cancel(), t().todo().addSubtask(),
                                    t().todo().selectDate()};
        awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
        QCOMPARE((QList<QString>{heading, cancel, placeholder, dateBox}), german);
        QVERIFY(german.first() != t().todo().add());
        QCOMPARE(field("todoTitleField")->text(), QStringLiteral("Milch kaufen"));
        QCOMPARE(field("todoSubTaskInput")->text(), QStringLiteral("Vollmilch"));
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
        const auto color = UiKit::categoryColor(text.isNull() ? std::nullopt : std::optional<QString>(text));
        QCOMPARE(color.has_value(), !argb.isEmpty());
        if (color) QCOMPARE(color->name(QColor::HexArgb), argb);
    }
};

QTEST_MAIN(TodoFormDialogTest)
#include "todo_form_dialog_test.moc"
