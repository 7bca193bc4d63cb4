// The shared dialog frame and the themed pickers, driven headless: the frame's size rules, what
// Escape, a click outside, Enter and Tab do in it; the date picker's keyboard, range and weeks;
// the time picker's keys; screenshots in light, dark and Arabic.
#include "common/screenshot_variants.h"
#include "ui/update/update_not_verifiable_dialog.h"
#include "design_system/app_colors.h"
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "platform/await_task.h"
#include "widgets/date_picker.h"
#include "widgets/dialog_frame.h"
#include "widgets/time_picker.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;
using kivelo::test::addScreenshotVariantRows;
using kivelo::test::ScreenshotVariant;

namespace {

// A frame with a field and a button that accepts.
DialogFrame *formFrame(QWidget *window) {
    auto *frame = new DialogFrame(400, window);
    auto *field = new QLineEdit(frame->card());
    field->setObjectName(QStringLiteral("field"));
    auto *other = new QLineEdit(frame->card());
    other->setObjectName(QStringLiteral("other"));
    auto *ok = new QPushButton(QStringLiteral("OK"), frame->card());
    ok->setObjectName(QStringLiteral("ok"));
    QObject::connect(ok, &QPushButton::clicked, frame, &QDialog::accept);
    frame->cardLayout()->addWidget(field);
    frame->cardLayout()->addWidget(other);
    frame->cardLayout()->addWidget(ok);
    field->setFocus();
    return frame;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> _window;

    QWidget *window(QSize size = QSize(900, 700)) {
        _window = std::make_unique<QWidget>();
        _window->resize(size);
        auto *layout = new QVBoxLayout(_window.get());
        auto *behind = new QLineEdit(_window.get());
        behind->setObjectName(QStringLiteral("behind"));
        layout->addWidget(behind);
        _window->show();
        behind->setFocus();
        return QTest::qWaitForWindowActive(_window.get()) ? _window.get() : nullptr;
    }

private slots:
    void initTestCase() { AppStyle::install(); }

    void cleanup() {
        _window.reset();
        AppTheme::instance().setColors(std::nullopt);
    }

    void sizeRules_data() {
        QTest::addColumn<QSize>("windowSize");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("room enough") << QSize(900, 700) << 400;
        QTest::newRow("narrow window") << QSize(300, 240) << 300 - 2 * DialogFrame::kWindowMargin;
    }

    // The dimmed layer is the whole window; the card is centred, as wide as asked when there is
    // room, and never wider or taller than the window; it follows a resize.
    void sizeRules() {
        QFETCH(QSize, windowSize);
        QFETCH(int, cardWidth);
        QWidget *host = window(QSize(900, 700));
        QVERIFY(host);
        DialogFrame *frame = formFrame(host);
        frame->open();
        QVERIFY(!frame->isWindow());
        host->resize(windowSize);
        QCOMPARE(frame->geometry(), host->rect());
        QCOMPARE(frame->card()->width(), cardWidth);
        QVERIFY(frame->card()->maximumHeight() <= windowSize.height() - 2 * DialogFrame::kWindowMargin);
        QCOMPARE(frame->card()->geometry().center().x(), host->rect().center().x());
    }

    void dismissRules_data() {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << true << false << "escape" << true;
        QTest::newRow("click outside") << true << false << "outside" << true;
        QTest::newRow("click on the card") << true << false << "card" << false;
        QTest::newRow("Escape, not dismissible") << false << false << "escape" << false;
        QTest::newRow("outside, not dismissible") << false << false << "outside" << false;
        QTest::newRow("Escape, unsaved input") << true << true << "escape" << false;
        QTest::newRow("outside, unsaved input") << true << true << "outside" << false;
        QTest::newRow("Enter in a field") << true << false << "enter" << false;
    }

    // Escape and a click on the dimmed layer dismiss, unless the dialog is not dismissible or
    // holds unsaved input; a click on the card and Enter in a field never close it.
    void dismissRules() {
        QFETCH(bool, dismissible);
        QFETCH(bool, unsaved);
        QFETCH(QString, action);
        QFETCH(bool, closes);
        QWidget *host = window();
        QVERIFY(host);
        QPointer<DialogFrame> frame = formFrame(host);
        frame->setDismissible(dismissible);
        if (unsaved) frame->setUnsavedInputCheck([] { return true; });
        QSignalSpy finished(frame.data(), &QDialog::finished);
        frame->open();
        auto *field = frame->findChild<QLineEdit *>(QStringLiteral("field"));
        QCOMPARE(QApplication::focusWidget(), field);
        if (action == QLatin1String("escape")) QTest::keyClick(field, Qt::Key_Escape);
        if (action == QLatin1String("outside")) QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, 4));
        if (action == QLatin1String("card")) QTest::mouseClick(frame->card(), Qt::LeftButton, {}, QPoint(4, 4));
        if (action == QLatin1String("enter")) QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(finished.count(), closes ? 1 : 0);
        if (closes) QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    }

    // Tab stays inside the dialog, Enter on a focused button presses it, and the focus goes back
    // where it was when the dialog closes.
    void keyboardFocus() {
        QWidget *host = window();
        QVERIFY(host);
        QWidget *behind = host->findChild<QLineEdit *>(QStringLiteral("behind"));
        QCOMPARE(QApplication::focusWidget(), behind);
        QPointer<DialogFrame> frame = formFrame(host);
        frame->open();
        auto *ok = frame->findChild<QPushButton *>(QStringLiteral("ok"));
        QVERIFY(!ok->isDefault() && !ok->autoDefault());
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget()->objectName());
        }
        QCOMPARE(visited, (QStringList{"other", "ok", "field", "other"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!frame || !frame->isVisible());
        QCOMPARE(QApplication::focusWidget(), behind);
    }

    // A dialog opened from a dialog lies above it, also when the window gets new widgets.
    void nestedDialogsStack() {
        QWidget *host = window();
        QVERIFY(host);
        DialogFrame *first = formFrame(host);
        first->open();
        DialogFrame *second = formFrame(first);
        second->open();
        auto *late = new QWidget(host);
        late->show();
        QVERIFY(second->isAncestorOf(host->childAt(host->rect().center())));
        delete first;  // an opener going takes its dialogs with it
        QTRY_VERIFY(!host->findChild<DialogFrame *>());
    }

    // A dialog opened from a dialog hands its answer to an opener that waits through a queued
    // connection, as `co_await qCoro(dialog, &QDialog::finished)` does, and the opener can still
    // read the choice: the key arrives inside the running event loop, as in the client, where the
    // frame's deletion on close once came first and the answer never arrived.
    void answerReachesWaitingOpener_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QDate>("chosen");
        QTest::newRow("Enter chooses") << int(Qt::Key_Return) << int(QDialog::Accepted) << QDate(2026, 3, 19);
        QTest::newRow("Escape dismisses") << int(Qt::Key_Escape) << int(QDialog::Rejected) << QDate(2026, 3, 19);
    }
    void answerReachesWaitingOpener() {
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QDate, chosen);
        QWidget *host = window();
        QVERIFY(host);
        DialogFrame *opener = formFrame(host);
        opener->open();
        auto *picker = new DatePickerDialog(QDate(2026, 3, 18), QDate(2000, 1, 1), QDate(2100, 1, 1), opener);
        picker->open();
        std::optional<int> answer;
        QDate read;
        QEventLoop loop;
        QPointer<DatePickerDialog> guard(picker);
        QObject::connect(
            picker, &QDialog::finished, picker,
            [&](int code) {
                answer = code;
                if (guard) read = guard->selectedDate();
                loop.quit();
            },
            Qt::QueuedConnection);
        QTimer::singleShot(0, picker, [picker, key] {
            QTest::keyClick(picker->picker(), Qt::Key_Right);
            QTest::keyClick(picker->picker(), Qt::Key(key));
        });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit); // a ceiling: the answer ends the loop
        loop.exec();
        QVERIFY2(answer.has_value(), "the opener never got the answer");
        QCOMPARE(*answer, result);
        QCOMPARE(read, chosen);
        QTRY_VERIFY(!guard);  // and the frame still goes once closed
    }

    void datePickerKeys_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<QDate>("selected");
        const QDate mid(2026, 3, 18);
        QTest::newRow("right") << mid << int(Qt::Key_Right) << false << QDate(2026, 3, 19);
        QTest::newRow("left") << mid << int(Qt::Key_Left) << false << QDate(2026, 3, 17);
        QTest::newRow("right, right to left") << mid << int(Qt::Key_Right) << true << QDate(2026, 3, 17);
        QTest::newRow("down a week") << mid << int(Qt::Key_Down) << false << QDate(2026, 3, 25);
        QTest::newRow("up a week, into February") << QDate(2026, 3, 3) << int(Qt::Key_Up) << false
                                                  << QDate(2026, 2, 24);
        QTest::newRow("page down") << QDate(2026, 1, 31) << int(Qt::Key_PageDown) << false << QDate(2026, 2, 28);
        QTest::newRow("page up") << mid << int(Qt::Key_PageUp) << false << QDate(2026, 2, 18);
        QTest::newRow("home") << mid << int(Qt::Key_Home) << false << QDate(2026, 3, 1);
        QTest::newRow("end") << mid << int(Qt::Key_End) << false << QDate(2026, 3, 31);
        QTest::newRow("not past the last day") << QDate(2100, 1, 1) << int(Qt::Key_Right) << false
                                               << QDate(2100, 1, 1);
        QTest::newRow("not before the first day") << QDate(2000, 1, 1) << int(Qt::Key_Up) << false
                                                  << QDate(2000, 1, 1);
    }

    // The arrows move by a day (mirrored right to left) or a week, the page keys by a month,
    // Home / End to the month's ends, never outside the range; the grid shows the new month.
    void datePickerKeys() {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(bool, rightToLeft);
        QFETCH(QDate, selected);
        DatePicker picker;
        picker.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        picker.setRange(QDate(2000, 1, 1), QDate(2100, 1, 1));
        picker.setSelectedDate(start);
        QTest::keyClick(&picker, Qt::Key(key));
        QCOMPARE(picker.selectedDate(), selected);
        QCOMPARE(picker.shownMonth(), QDate(selected.year(), selected.month(), 1));
    }

    void datePickerWeeks_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDate>("firstShown");
        // 1 March 2026 is a Sunday.
        QTest::newRow("weeks from Sunday") << QLocale(QLocale::English, QLocale::UnitedStates) << QDate(2026, 3, 1);
        QTest::newRow("weeks from Monday") << QLocale(QLocale::German, QLocale::Germany) << QDate(2026, 2, 23);
        QTest::newRow("weeks from Saturday") << QLocale(QLocale::Arabic, QLocale::Egypt) << QDate(2026, 2, 28);
    }

    // The grid starts on the locale's first day of the week.
    void datePickerWeeks() {
        QFETCH(QLocale, locale);
        QFETCH(QDate, firstShown);
        DatePicker picker;
        picker.setLocale(locale);
        picker.setSelectedDate(QDate(2026, 3, 18));
        QCOMPARE(picker.firstShownDay(), firstShown);
    }

    // A click on a day chooses it and closes the dialog accepted; Enter chooses the focused day;
    // the arrows page months; a day outside the range takes no click.
    void datePickerDialog() {
        QWidget *host = window();
        QVERIFY(host);
        QPointer<DatePickerDialog> dialog =
            new DatePickerDialog(QDate(2026, 3, 18), QDate(2026, 3, 10), QDate(2026, 4, 30), host);
        QSignalSpy finished(dialog.data(), &QDialog::finished);
        dialog->open();
        DatePicker *picker = dialog->picker();
        QCOMPARE(QApplication::focusWidget(), picker);
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->dayRect(QDate(2026, 3, 5)).center());
        QCOMPARE(finished.count(), 0);
        QCOMPARE(picker->selectedDate(), QDate(2026, 3, 18));
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->nextMonthRect().center());
        QCOMPARE(picker->shownMonth(), QDate(2026, 4, 1));
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->nextMonthRect().center());
        QCOMPARE(picker->shownMonth(), QDate(2026, 4, 1));  // nothing allowed in May
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->dayRect(QDate(2026, 4, 7)).center());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(dialog->selectedDate(), QDate(2026, 4, 7));

        QPointer<DatePickerDialog> keyboard =
            new DatePickerDialog(QDate(2026, 3, 18), QDate(2000, 1, 1), QDate(2100, 1, 1), host);
        QSignalSpy chosen(keyboard.data(), &QDialog::accepted);
        keyboard->open();
        QTest::keyClick(keyboard->picker(), Qt::Key_Down);
        QTest::keyClick(keyboard->picker(), Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(keyboard->selectedDate(), QDate(2026, 3, 25));
    }

    void timePickerKeys_data() {
        QTest::addColumn<QString>("keys");  // digits, or u/d/U/D for Up/Down/Page Up/Page Down, t for Tab
        QTest::addColumn<QTime>("time");
        QTest::newRow("two digits each") << "0735" << QTime(7, 35);
        QTest::newRow("a digit that cannot start an hour") << "735" << QTime(7, 35);
        QTest::newRow("an hour too big starts again") << "25" << QTime(5, 30);
        QTest::newRow("up wraps past 23") << "uuu" << QTime(0, 30);
        QTest::newRow("down, tab, page up") << "dtU" << QTime(20, 35);
        QTest::newRow("minutes wrap") << "tDDDDDDDD" << QTime(21, 50);
    }

    // Hours and minutes by digits, steps and pages, wrapping at the ends.
    void timePickerKeys() {
        QFETCH(QString, keys);
        QFETCH(QTime, time);
        QWidget *host = window();
        QVERIFY(host);
        auto *dialog = new TimePickerDialog(QTime(21, 30), host);
        dialog->open();
        QCOMPARE(QApplication::focusWidget(), dialog->picker()->hourField());
        for (const QChar key : keys) {
            QWidget *focus = QApplication::focusWidget();
            if (key.isDigit()) QTest::keyClicks(focus, QString(key));
            if (key == u'u') QTest::keyClick(focus, Qt::Key_Up);
            if (key == u'd') QTest::keyClick(focus, Qt::Key_Down);
            if (key == u'U') QTest::keyClick(focus, Qt::Key_PageUp);
            if (key == u'D') QTest::keyClick(focus, Qt::Key_PageDown);
            if (key == u't') QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(dialog->time(), time);
        QSignalSpy accepted(dialog, &QDialog::accepted);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
    }

    // The scroll bars are thin and have no arrow buttons.
    void thinScrollBars() {
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.resize(bar.sizeHint().width(), 200);
        QCOMPARE(bar.sizeHint().width(), AppStyle::kScrollBarExtent);
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = Qt::Vertical;
        option.minimum = 0;
        option.maximum = 100;
        option.pageStep = 20;
        option.sliderPosition = 100;
        option.rect = QRect(0, 0, AppStyle::kScrollBarExtent, 200);
        QStyle *style = bar.style();
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
        const QRect slider = style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        QCOMPARE(slider.bottom(), 199);  // at the end of the range, the slider touches the end
    }

    // What the screen shows of a frame whose card changed size (and so moved to stay centred) is
    // what a fresh paint of the window gives: the shadow of the card's earlier place does not stay
    // behind (a faint second shadow under its bottom edge, square-cut at its corners), and the new
    // place has its whole shadow.
    void shadowFollowsTheCard_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("shrinks") << 360 << 180;
        QTest::newRow("grows") << 180 << 360;
        QTest::newRow("a little shorter") << 300 << 280;
    }
    void shadowFollowsTheCard() {
        QFETCH(int, before);
        QFETCH(int, after);
        AppTheme::instance().setColors(AppColors::fromPattern(ColorPattern::light));
        QWidget *host = window(QSize(900, 700));
        QVERIFY(host);
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, Qt::white);
        host->setPalette(palette);
        auto *frame = new DialogFrame(400, host);
        auto *content = new QWidget(frame->card());
        content->setFixedHeight(before);
        frame->cardLayout()->addWidget(content);
        frame->open();
        QTRY_COMPARE(frame->card()->height(), before + 40);
        // Pixels of the window as the screen shows them that differ from a fresh paint.
        const auto stale = [host] {
            QCoreApplication::processEvents();
            const QImage shown = host->screen()->grabWindow(host->winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage fresh = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (shown.size() != fresh.size()) return QStringLiteral("the screen shows %1x%2").arg(shown.width()).arg(shown.height());
            int count = 0;
            QPoint first;
            for (int y = 0; y < fresh.height(); ++y) {
                for (int x = 0; x < fresh.width(); ++x) {
                    if (std::abs(qGray(shown.pixel(x, y)) - qGray(fresh.pixel(x, y))) > 1 && count++ == 0) first = {x, y};
                }
            }
            return count == 0 ? QString()
                              : QStringLiteral("%1 pixels differ, the first at %2,%3").arg(count).arg(first.x()).arg(first.y());
        };
        QTRY_COMPARE(stale(), QString());
        const QRect was = frame->card()->geometry();
        content->setFixedHeight(after);
        QTRY_COMPARE(frame->card()->height(), after + 40);
        QVERIFY(frame->card()->geometry().top() != was.top());
        QTRY_COMPARE(stale(), QString());
        frame->reject();
    }

    // What the screen shows of a frame whose card shrank, light, dark and Arabic.
    void shadowScreenshots_data() { addScreenshotVariantRows(); }
    void shadowScreenshots() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        QWidget *host = window(QSize(640, 520));
        QVERIFY(host);
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, AppTheme::colors().canvas2());
        host->setPalette(palette);
        auto *frame = new DialogFrame(400, host, 16);
        auto *content = new QWidget(frame->card());
        content->setFixedHeight(320);
        frame->cardLayout()->addWidget(content);
        frame->open();
        QTRY_COMPARE(frame->card()->height(), 360);
        QCoreApplication::processEvents();
        content->setFixedHeight(200);
        QTRY_COMPARE(frame->card()->height(), 240);
        QCoreApplication::processEvents();
        const QImage shown = host->screen()->grabWindow(host->winId()).toImage();
        QVERIFY(shown.save(variant.dir() + QStringLiteral("/dialogs_frame_shrunk_") + variant.suffix() + QStringLiteral(".png")));
        frame->reject();
    }

    void screenshots_data() { addScreenshotVariantRows(); }

    void screenshots() {
        const ScreenshotVariant variant;
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        const QString &dir = variant.dir();
        const QString suffix = variant.suffix();
        QWidget *host = window(QSize(640, 520));
        QVERIFY(host);
        host->setAutoFillBackground(true);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, AppTheme::colors().canvas2());
        host->setPalette(palette);
        const auto shoot = [&](DialogFrame *dialog, const QString &name) {
            dialog->open();
            QCoreApplication::processEvents();
            QVERIFY(host->grab().save(dir + QStringLiteral("/dialogs_") + name + u'_' + suffix + QStringLiteral(".png")));
            dialog->reject();
        };
        shoot(new DatePickerDialog(QDate(2026, 3, 18), QDate(2000, 1, 1), QDate(2100, 1, 1), host),
              QStringLiteral("date_picker"));
        shoot(new TimePickerDialog(QTime(14, 30), host), QStringLiteral("time_picker"));
        shoot(new UpdateNotVerifiableDialog(QStringLiteral("2.4.0"), host), QStringLiteral("update_not_verifiable"));
        auto *scrolling = new DialogFrame(360, host);
        auto *scroll = new QScrollArea(scrolling->card());
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        for (int i = 0; i < 30; ++i) column->addWidget(new QLineEdit(QString::number(i), content));
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        scrolling->cardLayout()->addWidget(scroll);
        shoot(scrolling, QStringLiteral("frame_scrolling"));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
