// The rules the application style gives every widget: scroll bars keep the client's look under
// any style sheet, and the wheel turns a drop-down, spin box or slider only while it has the
// keyboard focus (otherwise the form around it scrolls).

#include "design_system/app_style.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

QStyleOptionSlider barOption(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.subControls = QStyle::SC_All;
    return option;
}

// The bar as it paints itself, on transparent pixels.
QImage paintedBar(QScrollBar& bar) {
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A scroll area taller inside than outside, holding `control` a little below its top.
struct Form {
    std::unique_ptr<QScrollArea> area = std::make_unique<QScrollArea>();
    QWidget* body = new QWidget;

    explicit Form(QWidget* control = nullptr) {
        area->setWidgetResizable(true);
        auto* column = new QVBoxLayout(body);
        column->addSpacing(60);
        if (control) column->addWidget(control);
        column->addSpacing(1200);
        area->setWidget(body);
        area->resize(320, 240);
    }
};

// A wheel notch over the middle of `widget`, as the application hands one on: to the widget under
// the pointer, then to each parent in turn while none has taken it.
void turnWheelOver(QWidget* widget, int delta) {
    QWidget* window = widget->window();
    const QPoint inWindow = widget->mapTo(window, widget->rect().center());
    QWidget* under = window->childAt(inWindow);
    QVERIFY(under != nullptr);
    for (QWidget* target = under; target; target = target->parentWidget()) {
        QWheelEvent wheel(target->mapFrom(window, QPointF(inWindow)), window->mapToGlobal(QPointF(inWindow)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        if (wheel.isAccepted() || target->isWindow()) break;
    }
}

}  // namespace

class AppStyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppStyle::install(); }

    // Style sheets that reach the bars of a scroll area (the forms' "transparent area" rule, a
    // rule for every widget, one for the bars themselves) leave them as thin as elsewhere, with no
    // arrow buttons, painted exactly like a bar under no sheet.
    void scrollBarsKeepTheirLookUnderStyleSheets_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("onArea");
        QTest::newRow("area and everything two levels in")
            << u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s << true;
        QTest::newRow("every widget of the form")
            << u"QWidget { background: #fafafa; border: 1px solid #cccccc; }"_s << false;
        QTest::newRow("the bars themselves") << u"QScrollBar { background: #dddddd; }"_s << false;
    }
    void scrollBarsKeepTheirLookUnderStyleSheets() {
        QFETCH(QString, sheet);
        QFETCH(bool, onArea);
        Form plain;
        plain.area->show();
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        Form styled;
        layout->addWidget(styled.area.release());
        QScrollArea* area = holder.findChild<QScrollArea*>();
        (onArea ? static_cast<QWidget*>(area) : static_cast<QWidget*>(&holder))->setStyleSheet(sheet);
        holder.resize(320, 240);
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QVERIFY(QTest::qWaitForWindowExposed(plain.area.get()));

        QScrollBar* bar = area->verticalScrollBar();
        QScrollBar* reference = plain.area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->width(), AppStyle::kScrollBarExtent);
        QCOMPARE(bar->size(), reference->size());
        const QStyleOptionSlider option = barOption(*bar);
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar).isEmpty());
        QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar).isEmpty());
        QCOMPARE(paintedBar(*bar), paintedBar(*reference));
        // Still so after the sheet is set again (a theme change does that).
        area->setStyleSheet(area->styleSheet() + u" "_s);
        holder.setStyleSheet(holder.styleSheet() + u" "_s);
        QApplication::processEvents();
        QCOMPARE(paintedBar(*bar), paintedBar(*reference));
    }

    // Over a control without the focus, the wheel scrolls the form and leaves the value alone (and
    // the focus where it was); with the focus, it turns the value as usual.
    void wheelTurnsOnlyAFocusedControl_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("drop-down") << 0;
        QTest::newRow("editable drop-down") << 1;
        QTest::newRow("spin box") << 2;
        QTest::newRow("slider") << 3;
    }
    void wheelTurnsOnlyAFocusedControl() {
        QFETCH(int, kind);
        QWidget* control = nullptr;
        std::function<int()> value;
        if (kind <= 1) {
            auto* box = new QComboBox;
            box->addItems({u"Not set"_s, u"Soup"_s, u"Main"_s, u"Side"_s});
            box->setEditable(kind == 1);
            control = box;
            value = [box] { return box->currentIndex(); };
        } else if (kind == 2) {
            auto* spin = new QSpinBox;
            spin->setRange(0, 99);
            spin->setValue(4);
            control = spin;
            value = [spin] { return spin->value(); };
        } else {
            auto* slider = new QSlider(Qt::Horizontal);
            slider->setRange(0, 10);
            slider->setValue(5);
            control = slider;
            value = [slider] { return slider->value(); };
        }
        auto* other = new QLineEdit;
        Form form(control);
        static_cast<QVBoxLayout*>(form.body->layout())->insertWidget(0, other);
        form.area->show();
        QApplication::setActiveWindow(form.area.get());
        QVERIFY(QTest::qWaitForWindowActive(form.area.get()));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(control->focusPolicy() & Qt::WheelFocus, Qt::StrongFocus);

        const int before = value();
        QScrollBar* bar = form.area->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        // Down a notch and up again: the value of a control that took the wheel would end moved
        // one way at least (a drop-down at its first entry cannot go up).
        turnWheelOver(control, -120);
        QCOMPARE(value(), before);
        QVERIFY(bar->value() > 0);
        QVERIFY(other->hasFocus());
        bar->setValue(0);
        turnWheelOver(control, 120);
        turnWheelOver(control, 120);
        QCOMPARE(value(), before);
        QVERIFY(other->hasFocus());

        control->setFocus();
        QTRY_VERIFY(control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()));
        const int scrolled = bar->value();
        turnWheelOver(control, -120);
        QVERIFY(value() != before);
        QCOMPARE(bar->value(), scrolled);
    }
};

QTEST_MAIN(AppStyleTest)
#include "app_style_test.moc"
