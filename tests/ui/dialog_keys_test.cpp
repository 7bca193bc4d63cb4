// Enter and Escape in the small dialogs: Enter in the name field runs the dialog's main action,
// Escape cancels it even with a typed name, the dialog it was opened over keeps its input, and
// the keyboard goes back to what opened it.

#include "common/screenshot_variants.h"
#include "design_system/app_style.h"
#include "i18n/locale_settings.h"
#include "reactive/reactive.h"
#include "ui/widget/calendar/event_detail_dialog.h"
#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"
#include "ui/widget/household/household_category_dialog.h"
#include "ui/widget/note/note_folder_dialog.h"
#include "ui/widget/todo/category_edit_dialog.h"
#include "ui/widget/todo/category_manage_dialog.h"
#include "widgets/dialog_frame.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

using DialogMaker = std::function<DialogFrame *(ProviderContainer &, QWidget *, QStringList *saved)>;
Q_DECLARE_METATYPE(DialogMaker)

class DialogKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppStyle::install(); }

    void enterRunsTheMainActionEscapeCancels_data() {
        QTest::addColumn<DialogMaker>("make");
        QTest::addColumn<bool>("hasMainAction");
        QTest::newRow("todo: Add Category") << DialogMaker([](ProviderContainer &, QWidget *parent, QStringList *saved) {
            return new CategoryEditDialog(
                std::nullopt,
                [saved](QString name) -> QCoro::Task<bool> {
                    saved->append(name);
                    co_return true;
                },
                parent);
        }) << false;
        QTest::newRow("notes: Add folder") << DialogMaker([](ProviderContainer &c, QWidget *parent, QStringList *) {
            return new NoteFolderDialog(c, std::nullopt, parent);
        }) << false;
        QTest::newRow("household: Add Category") << DialogMaker([](ProviderContainer &c, QWidget *parent, QStringList *) {
            return new HouseholdCategoryEditDialog(c, true, std::nullopt, QString(), std::nullopt, parent);
        }) << true;
        QTest::newRow("calendar: Add label") << DialogMaker([](ProviderContainer &c, QWidget *parent, QStringList *) {
            return new LabelEditDialog(c, std::nullopt, parent);
        }) << true;
        QTest::newRow("todo: Category Management")
            << DialogMaker([](ProviderContainer &c, QWidget *parent, QStringList *) { return new CategoryManageDialog(c, parent); })
            << false;
    }
    void enterRunsTheMainActionEscapeCancels() {
        QFETCH(DialogMaker, make);
        QFETCH(bool, hasMainAction);
        ProviderContainer container;
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The dialog underneath, with what its user typed.
        auto *opener = new DialogFrame(480, &window);
        auto *openerField = new QLineEdit(opener->card());
        opener->cardLayout()->addWidget(openerField);
        openerField->setFocus();
        opener->open();
        QTest::keyClicks(openerField, u"Typed in the opener"_s);
        QPointer<DialogFrame> under(opener);

        QStringList saved;
        QPointer<DialogFrame> dialog = make(container, &window, &saved);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == dialog);

        if (hasMainAction) {
            QAbstractButton *main = dialog->mainAction();
            QVERIFY(main);
            auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            QVERIFY2(name, "the name field has the focus");
            // An empty name: the main action runs and refuses it; the dialog stays.
            QSignalSpy clicked(main, &QAbstractButton::clicked);
            QTest::keyClick(name, Qt::Key_Return);
            QCOMPARE(clicked.count(), 1);
            QTest::qWait(50); // nothing may follow: the dialog is not closed within this time
            QVERIFY(dialog && dialog->isVisible());
            QTest::keyClicks(name, u"Groceries"_s);
            QTest::keyClick(name, Qt::Key_Escape);
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
        QCOMPARE(saved, QStringList());
        // Only the top dialog went; the one underneath keeps its input.
        QVERIFY(under && under->isVisible());
        QCOMPARE(openerField->text(), u"Typed in the opener"_s);
    }

    // Enter in the todo category editor does nothing further: the typed name stays, unsaved, and
    // a click beside the dialog keeps it too; its button saves it.
    void enterInTheTodoCategoryEditorDoesNothingFurther() {
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList saved;
        QPointer<CategoryEditDialog> dialog = new CategoryEditDialog(
            std::nullopt,
            [&saved](QString name) -> QCoro::Task<bool> {
                saved.append(name);
                co_return true;
            },
            &window);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        auto *name = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(name);
        QTest::keyClicks(name, u"Groceries"_s);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::keyClick(name, Qt::Key_Enter);
        QTest::mouseClick(dialog.data(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::qWait(100); // nothing may follow within this time
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(saved, QStringList());
        QCOMPARE(name->text(), u"Groceries"_s);
        QVERIFY(dialog->errorText().isEmpty());
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(saved, QStringList{u"Groceries"_s});
    }

    // A dialog opened from a dialog (or by one that closed to open it) gives the keyboard back when
    // Escape closes it: Escape then closes the dialog underneath, and the first click on the page
    // below does what it says.
    void focusReturnsToWhatOpenedTheDialog_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("openerStays");
        QTest::newRow("Add Category over Category Management") << u"categoryManageDialog"_s << u"categoryAdd"_s << true;
        QTest::newRow("Manage Schedules from the add choice") << u"choreAddSelectionDialog"_s
                                                              << u"choreAdd_manageSchedules"_s << false;
    }
    void focusReturnsToWhatOpenedTheDialog() {
        QFETCH(QString, opener);
        QFETCH(QString, opened);
        QFETCH(bool, openerStays);
        ProviderContainer container;
        QWidget window;
        window.resize(1200, 800);
        auto *tabs = new QTabBar(&window);
        tabs->addTab(u"Tasks"_s);
        tabs->addTab(u"Duties"_s);
        tabs->setGeometry(300, 20, 400, 40);
        auto *pageButton = new QPushButton(u"Add"_s, &window);
        pageButton->setGeometry(20, 20, 100, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        pageButton->setFocus();

        QPointer<DialogFrame> under;
        if (opener == u"categoryManageDialog"_s) {
            under = new CategoryManageDialog(container, &window);
            under->open();
        } else {
            under = ChoreAddSelectionDialog::open(&window, container);
        }
        QTRY_VERIFY(under->isVisible());
        auto *trigger = under->findChild<QAbstractButton *>(opened);
        QVERIFY(trigger);
        QTest::mouseClick(trigger, Qt::LeftButton);
        // The nested dialog is the upmost frame.
        QPointer<DialogFrame> nested;
        QTRY_VERIFY([&] {
            for (DialogFrame *frame : window.findChildren<DialogFrame *>(QString(), Qt::FindDirectChildrenOnly))
                if (frame != under && frame->isVisible()) nested = frame;
            return !nested.isNull();
        }());
        QTRY_VERIFY(nested->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == nested);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!nested || !nested->isVisible());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY2(focused && focused->isVisible(), "the keyboard is on something shown");
        if (openerStays) {
            QVERIFY(under && under->isVisible());
            QVERIFY(focused == under || under->isAncestorOf(focused));
            QSignalSpy finished(under.data(), &QDialog::finished);
            QTest::keyClick(focused, Qt::Key_Escape);
            QTRY_COMPARE(finished.count(), 1);
        } else {
            QVERIFY(!under || !under->isVisible());
            QCOMPARE(focused, static_cast<QWidget *>(pageButton));
        }
        // Every dialog has gone before the click reaches the page.
        QTRY_VERIFY([&] {
            for (DialogFrame *frame : window.findChildren<DialogFrame *>())
                if (frame->isVisible()) return false;
            return true;
        }());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(tabs->currentIndex(), 1);
    }

    // The small dialogs and a long message at the default window size, light, dark and Arabic.
    void screenshots_data() { test::addScreenshotVariantRows(); }
    void screenshots() {
        const test::ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        ProviderContainer container;
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto shoot = [&](DialogFrame *dialog, const QString &name) {
            dialog->open();
            QTest::qWait(100); // the dialog's paints settle before the screenshot
            window.grab().save(variant.dir() + u"/dialog_keys_"_s + name + u"_"_s + variant.suffix() + u".png"_s);
            dialog->reject();
            QTest::qWait(50); // the closed dialog goes before the next one opens
        };
        shoot(new CategoryEditDialog(std::nullopt, [](QString) -> QCoro::Task<bool> { co_return true; }, &window),
              u"todo_category"_s);
        shoot(new NoteFolderDialog(container, std::nullopt, &window), u"note_folder"_s);
        shoot(new RecurringDeleteDialog(u"Swimming lesson"_s, &window), u"recurring_delete"_s);
        SnackBar::show(&window, t().calendar().delete_().thisAndFuture(u"Swimming lesson with the whole family"_s),
                       Qt::darkGreen);
        QTest::qWait(50); // the snack bar's paints settle before the screenshot
        window.grab().save(variant.dir() + u"/dialog_keys_snack_bar_"_s + variant.suffix() + u".png"_s);
    }
};

QTEST_MAIN(DialogKeysTest)
#include "dialog_keys_test.moc"
