/*
 * Shows a dialog that lists event colours and hands the code of the tapped one to a callback.
 * mergedColorList() turns the household's labels into list entries, and render() rebuilds the list
 * from eventColorsProvider, first from the constructor and again when the watched provider
 * changes. showColorLabelPicker() opens the dialog and finishes when it closes; the choice travels
 * through the callback, not through the task's result.
 */
#include "ui/widget/calendar/color_label_picker.h"

#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/locale_settings.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/calendar/calendar_dialog_parts.h"
#include "widgets/clickable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Parts = CalendarDialogParts;

namespace {

// A filled radio mark in the accent colour.
class RadioMark : public QWidget {
public:
    explicit RadioMark(QWidget *parent) : QWidget(parent) { setFixedSize(20, 20); }

protected:
    // The ring's rectangle is 20 - 2 * 2 = 16 px wide and its 2 px pen straddles that edge, so the
    // ring spans 18 px and stays inside the widget. The dot is 20 - 2 * 6 = 8 px wide, which
    // leaves 3 px clear between dot and ring.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor accent = UiKit::colors().accent();
        p.setPen(QPen(accent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRectF(rect()).adjusted(6, 6, -6, -6));
    }
};

} // namespace

// With no labels, the built-in colours appear under their default names. With one or more, a
// built-in colour that has no label is left out: for the built-ins A, B, C and the labels X, C the
// result is C, then X.
QList<ColorItem> ColorLabelPicker::mergedColorList(const QList<EventColor> &labels) {
    QList<ColorItem> items;
    if (labels.isEmpty()) {
        for (const EventColorType type : allEventColorTypes()) items.append({color(type), colorCode(type), label(type)});
        return items;
    }
    for (const EventColorType type : allEventColorTypes()) {
        // The first matching label wins, so a second label for the same built-in colour adds no
        // entry here. The entry carries the label's own spelling of the code.
        for (const EventColor &l : labels) {
            if (!sameColorCode(l.color(), colorCode(type))) continue;
            const QString name = l.label() && !l.label()->isEmpty() ? *l.label() : label(type);
            items.append({ColorUtil::parseColor(l.color()), l.color(), name});
            break;
        }
    }
    // A label without a name keeps its place with an empty name, as there is no built-in name to
    // fall back on.
    for (const EventColor &l : labels) {
        if (eventColorTypeForCode(l.color())) continue;
        items.append({ColorUtil::parseColor(l.color()), l.color(), l.label().value_or(QString())});
    }
    return items;
}

ColorLabelPicker::ColorLabelPicker(ProviderContainer &container, QString selectedColor,
                                   std::function<void(const QString &)> onColorSelected, QWidget *parent)
    : DialogFrame(400, parent, 16), _ref(container, this), _selected(std::move(selectedColor)),
      _onColorSelected(std::move(onColorSelected)) {
    setObjectName(u"colorLabelPicker"_s);
    setCardMaximumHeight(500);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Parts::header(this, [] { return t().calendar().label().selectColor(); }, u"colorPicker"_s));
    auto *holder = new QWidget();
    // render() needs _body, so it is set up before the first call; later calls swap _content
    // inside it.
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Parts::scroller(holder, this), 1);
    _ref.watch(eventColorsProvider, [this] { render(); });
    render();
}

void ColorLabelPicker::render() {
    // Deleting the old content takes its rows and layout with it. On the first call the pointer is
    // null and delete does nothing.
    delete _content;
    _content = new QWidget();
    _body->addWidget(_content);
    auto *list = new QVBoxLayout(_content);
    list->setContentsMargins(0, 8, 0, 8);
    list->setSpacing(0);
    const auto &labels = _ref.read(eventColorsProvider);
    // A reload hides values already held and falls through to the loading view; likewise an error
    // is shown only while no new load is running.
    if (labels.hasValue() && !labels.isReloading()) {
        for (const ColorItem &item : mergedColorList(labels.value())) {
            const QString code = item.code;
            auto *row = new Clickable(
                [this, code] {
                    if (_onColorSelected) _onColorSelected(code);
                    accept();
                },
                _content);
            row->setObjectName(u"colorItem_"_s + code);
            row->setCursor(Qt::PointingHandCursor);
            const bool selected = sameColorCode(code, _selected);
            row->setProperty("selected", selected);
            if (selected) {
                row->setAttribute(Qt::WA_StyledBackground);
                ThemeBinding::bind(row, [row] {
                    QColor wash = UiKit::colors().accent();
                    wash.setAlphaF(0.1);
                    row->setStyleSheet(u"background: %1;"_s.arg(UiKit::hex(wash)));
                });
            }
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(20, 10, 20, 10);
            line->setSpacing(12);
            auto *swatch = new QLabel(row);
            swatch->setFixedSize(24, 24);
            swatch->setStyleSheet(u"background: %1; border-radius: 4px;"_s.arg(item.color.name(QColor::HexArgb)));
            line->addWidget(swatch);
            auto *name = UiKit::label(item.name, 14, selected ? QFont::DemiBold : QFont::Normal, AppColorSlot::label, row);
            name->setObjectName(u"colorItemName"_s);
            // The row's style sheet has no selector, so it reaches child widgets too; without this
            // line the name of the selected row would paint the translucent wash a second time.
            name->setStyleSheet(u"background: transparent;"_s);
            line->addWidget(name, 1);
            if (selected) line->addWidget(new RadioMark(row));
            list->addWidget(row);
        }
    } else if (labels.hasError() && !labels.isLoading()) {
        auto *error = Parts::boundLabel([] { return t().calendar().label().loadColorFailed(); }, 14, QFont::Normal,
                                        AppColorSlot::red, _content);
        error->setObjectName(u"colorPickerError"_s);
        error->setAlignment(Qt::AlignCenter);
        list->setContentsMargins(32, 32, 32, 32);
        list->addWidget(error);
    } else {
        list->addWidget(new LoadingView(_content));
    }
}

QCoro::Task<void> showColorLabelPicker(QWidget *parent, ProviderContainer &container,
                                       std::function<void(const QString &)> onColorSelected, QString selectedColor) {
    QPointer<ColorLabelPicker> dialog =
        new ColorLabelPicker(container, std::move(selectedColor), std::move(onColorSelected), parent);
    dialog->open();
    co_await CalendarDialogParts::result(dialog.data());
}

} // namespace kivelo
