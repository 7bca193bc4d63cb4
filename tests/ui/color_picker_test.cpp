// The shared colour picker: what Confirm, Cancel and Escape hand over with and without a pick,
// the swatches and the wheel editing one pending colour, and the label dialog receiving the
// colour picked in the picker it opened.
#include "design_system/app_style.h"
#include "design_system/app_theme.h"
#include "reactive/reactive.h"
#include "ui/components/color_picker_dialog.h"
#include "ui/widget/calendar/manage_labels_dialog.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kivelo;

namespace {

using Answer = std::optional<std::optional<QColor>>;

// The outer optional says whether the dialog has answered at all, the inner one whether the answer
// holds a colour. Without the outer one, a cancelled dialog would look like one still open. The
// target must outlive the task.
QCoro::Task<> collectAnswer(QCoro::Task<std::optional<QColor>> task, Answer *out) { *out = co_await task; }

// Finds a swatch by its accessible name, the colour as upper-case text: 0xFF7B1FA2 is looked up as
// "#7B1FA2", the alpha part being dropped. Gives null if no button has that name.
QAbstractButton *swatchOf(QWidget *dialog, QRgb rgb) {
    for (auto *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->accessibleName() == QColor::fromRgba(rgb).name(QColor::HexRgb).toUpper()) return b;
    }
    return nullptr;
}

} // namespace

class ColorPickerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> _window;

    QWidget *window() {
        _window = std::make_unique<QWidget>();
        _window->resize(900, 900);
        _window->show();
        return QTest::qWaitForWindowExposed(_window.get()) ? _window.get() : nullptr;
    }

private slots:
    void initTestCase() { AppStyle::install(); }
    // Deletes the window with any dialog still parented to it, so a failed row leaves nothing
    // behind for the next.
    void cleanup() { _window.reset(); }

    // The first two rows differ only in requirePick: the same untouched confirm gives the starting
    // colour or no colour.
    void answers_data() {
        QTest::addColumn<bool>("requirePick");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer"); // "none" or the colour's #rrggbb
        // The calendar settings take the pending colour; the label dialogs only a picked one.
        QTest::newRow("confirm untouched") << false << "confirm" << "#123456";
        QTest::newRow("confirm untouched, pick required") << true << "confirm" << "none";
        QTest::newRow("shade then confirm") << true << "shade" << "#7b1fa2";
        QTest::newRow("accent then confirm") << false << "accent" << "#64ffda";
        QTest::newRow("wheel then confirm") << true << "wheel" << "#0a0b0c";
        QTest::newRow("shade then cancel") << false << "cancel" << "none";
        QTest::newRow("shade then escape") << true << "escape" << "none";
    }
    void answers() {
        QFETCH(bool, requirePick);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QWidget *host = window();
        QVERIFY(host);
        ColorPickerDialog::Options options;
        options.title = [] { return QStringLiteral("Pick"); };
        options.requirePick = requirePick;
        Answer out;
        // The dialog is looked up right after this call, while the answer is still pending. The
        // task is kept in a variable so it stays alive until then, and it is declared after the
        // answer it writes to.
        auto task = collectAnswer(ColorPickerDialog::ask(host, QColor(0x12, 0x34, 0x56), options), &out);
        auto *dialog = host->findChild<ColorPickerDialog *>();
        QVERIFY(dialog);
        // The wheel shows the starting colour.
        auto *wheel = dialog->findChild<QColorDialog *>();
        QCOMPARE(wheel->currentColor(), QColor(0x12, 0x34, 0x56));

        // Cancel and Escape also begin with a pick, so that there is a changed colour for them to
        // discard.
        if (action == u"shade" || action == u"cancel" || action == u"escape") {
            QTest::mouseClick(swatchOf(dialog, 0xFF7B1FA2), Qt::LeftButton);
            QCOMPARE(wheel->currentColor(), QColor(0x7B, 0x1F, 0xA2));
        } else if (action == u"accent") {
            QTest::mouseClick(swatchOf(dialog, 0xFF64FFDA), Qt::LeftButton);
        } else if (action == u"wheel") {
            // The opposite direction: a change in the wheel has to reach the pending colour, and
            // it counts as a pick.
            wheel->setCurrentColor(QColor(0x0A, 0x0B, 0x0C));
            QCOMPARE(dialog->pendingColor(), QColor(0x0A, 0x0B, 0x0C));
        }
        if (action == u"cancel") {
            dialog->cancelButton()->click();
        } else if (action == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->confirmButton()->click();
        }
        QTRY_VERIFY(out.has_value());
        // QColor::name() writes lower-case "#rrggbb", hence the lower-case colours in the table.
        QCOMPARE(out->has_value() ? (*out)->name() : QStringLiteral("none"), answer);
        QTRY_VERIFY(!host->findChild<ColorPickerDialog *>());
    }

    // The add dialog of a label opens the picker over itself and takes the colour picked there;
    // a cancelled picker leaves the colour it had.
    void labelDialogTakesThePick() {
        QWidget *host = window();
        QVERIFY(host);
        ProviderContainer container;
        // Built without an existing label, so it starts with the default colour checked below.
        auto *edit = new LabelEditDialog(container, std::nullopt, host);
        edit->open();
        QCOMPARE(edit->currentColor(), QColor(0x00, 0xAA, 0xD6));
        auto *row = edit->findChild<QPushButton *>(QStringLiteral("labelColorRow"));
        row->click();
        ColorPickerDialog *picker = nullptr;
        QTRY_VERIFY((picker = host->findChild<ColorPickerDialog *>()));
        // A swatch is picked before cancelling; otherwise an unchanged colour would prove nothing
        // about the cancel.
        QTest::mouseClick(swatchOf(picker, 0xFFC2185B), Qt::LeftButton);
        picker->cancelButton()->click();
        // Waits until the first picker is gone, as the next search by type could otherwise return
        // it again.
        QTRY_VERIFY(!host->findChild<ColorPickerDialog *>());
        QCOMPARE(edit->currentColor(), QColor(0x00, 0xAA, 0xD6));

        row->click();
        QTRY_VERIFY((picker = host->findChild<ColorPickerDialog *>()));
        QTest::mouseClick(swatchOf(picker, 0xFFC2185B), Qt::LeftButton);
        picker->confirmButton()->click();
        // The colour arrives once the edit dialog has resumed with the picker's answer, hence the
        // retry. The edit dialog itself must stay open.
        QTRY_COMPARE(edit->currentColor(), QColor(0xC2, 0x18, 0x5B));
        QVERIFY(edit->isVisible());
        // Closed here because the container is local to this test, while the window that owns the
        // dialog lives until cleanup().
        edit->reject();
    }
};

QTEST_MAIN(ColorPickerTest)
#include "color_picker_test.moc"
