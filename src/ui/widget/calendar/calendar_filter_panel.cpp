/*
 * Shows the colour labels as chips and turns clicks on them into changes of the page state. A
 * click on a chip or on the clear button first changes desktopCalendarPageProvider and then tells
 * the appointment data source that the filter changed. The watch on that provider leads back to
 * renderHeader() and renderBody(), which read the state anew, so a chip is not restyled but
 * replaced by one built with the new hidden flag. New event colours and a change of language
 * rebuild the body too.
 */
#include "ui/widget/calendar/calendar_filter_panel.h"

#include "design_system/drawn_text.h"
#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/calendar/calendar_state.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kChipHeight = 32;
constexpr int kMark = 16;
constexpr int kCheck = 16;

QFont chipFont(const QFont &base) {
    QFont f = base;
    f.setPixelSize(13);
    return f;
}

} // namespace

CalendarFilterChip::CalendarFilterChip(const QString &code, const QString &label, const QColor &color, bool hidden,
                                       QWidget *parent)
    : QAbstractButton(parent), _code(code), _color(color), _hidden(hidden) {
    setText(label);
    setCheckable(true);
    // Checked means the colour is shown, the reverse of `hidden`. A click toggles the checked flag
    // by itself, but size and painting go by _hidden, which keeps its value for the chip's life.
    setChecked(!hidden);
    setCursor(Qt::PointingHandCursor);
    setObjectName(u"calendarFilterChip"_s);
    setAccessibleName(label);
}

QSize CalendarFilterChip::sizeHint() const {
    const QFontMetrics metrics(chipFont(font()));
    // 10 before the first mark, 8 after the colour mark and 12 at the end make 46 for a hidden
    // chip without text, 66 with the check. A name 50 px wide brings a shown chip to 66 + 50 + 4 =
    // 120.
    int width = 10 + kMark + 8 + 12;
    if (!_hidden) width += kCheck + 4;
    if (!text().isEmpty()) width += metrics.horizontalAdvance(text()) + 4;
    // The limit of 248 is the panel's 280 less the content margins of 16 on either side; a longer
    // name is elided when painted.
    return {std::min(width, CalendarFilterPanel::kWidth - 32), kChipHeight};
}

void CalendarFilterChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors colors = AppTheme::colors();
    // Moved in by half a pixel so that the 1 px border, centred on its path, covers whole pixels
    // and is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border = _hidden ? colors.gray4() : _color;
    QColor fill = _hidden ? colors.background() : _color;
    if (!_hidden) fill.setAlphaF(0.12);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 8, 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Laid out left to right, then mirrored.
    auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };
    // x counts from the leading edge and place() turns it into a position. Right to left in a chip
    // 120 wide, the check at 10 lands at 120 - 10 - 16 = 94.
    double x = 10;
    if (!_hidden) {
        p.save();
        p.setPen(QPen(_color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const double cx = place(x, kCheck);
        const double cy = (height() - kCheck) / 2.0;
        QPainterPath check;
        check.moveTo(cx + 3, cy + 8.5);
        check.lineTo(cx + 6.5, cy + 12);
        check.lineTo(cx + 13, cy + 4.5);
        p.drawPath(check);
        p.restore();
        x += kCheck + 4;
    }
    QColor mark = _color;
    // Scales the alpha the colour already has instead of replacing it: 0.5 becomes 0.15.
    if (_hidden) mark.setAlphaF(mark.alphaF() * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawEllipse(QRectF(place(x, kMark), (height() - kMark) / 2.0, kMark, kMark));
    x += kMark + 8;
    if (!text().isEmpty()) {
        QFont f = chipFont(font());
        f.setStrikeOut(_hidden);
        p.setFont(f);
        p.setPen(_hidden ? colors.secondaryLabel() : colors.label());
        // At the hinted width this is the text's advance plus 6, shown (70 + text - 54 - 10) or
        // hidden (50 + text - 34 - 10), so a name is elided when the chip is narrower than it
        // asked for.
        const double w = width() - x - 10;
        const QString shown = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, w);
        DrawnText::draw(p, QRectF(place(x, w), 0, w, height()), int((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter),
                   shown);
    }
}

CalendarFilterPanel::CalendarFilterPanel(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"calendarFilterPanel"_s);
    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::secondaryBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 12, 8, 12);
    _title = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(_title, 1);
    _clear = UiKit::textButton(QString(), QString(), AppColorSlot::accent, this);
    _clear->setObjectName(u"calendarFilterClear"_s);
    header->addWidget(_clear);
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent without a style sheet, which would also restyle the scroll bar.
    scroll->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget(scroll);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(12);
    _section = UiKit::label(QString(), 13, QFont::DemiBold, AppColorSlot::secondaryLabel, content);
    contentLayout->addWidget(_section);
    _body = new QWidget(content);
    _bodyLayout = new QVBoxLayout(_body);
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(_body);
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget() turns it on
    layout->addWidget(scroll, 1);

    // The bindings and watches come after the widgets because their callbacks use them. The body
    // is rendered again as well, since its error text is fixed when that label is built.
    TextBinding::bind(this, [this] {
        _title->setText(t().common().filter());
        _clear->setText(t().common().clear());
        _section->setText(t().calendar().filter().color());
        renderBody();
    });
    connect(_clear, &QPushButton::clicked, this, [this] {
        _ref.notifier(desktopCalendarPageProvider).clearFilters();
        _ref.read(appointmentDataSourceProvider)->changedFilter();
    });
    _ref.watch(desktopCalendarPageProvider, [this] {
        renderHeader();
        renderBody();
    });
    _ref.watch(eventColorsProvider, [this] { renderBody(); });
    renderHeader();
    renderBody();
}

QList<CalendarFilterChip *> CalendarFilterPanel::chips() const {
    // Finds the current chips alone, because renderBody() takes the old ones out of _body at once
    // and not when they are deleted.
    return _body->findChildren<CalendarFilterChip *>(Qt::FindDirectChildrenOnly);
}

void CalendarFilterPanel::renderHeader() {
    const DesktopCalendarPageState &state = _ref.read(desktopCalendarPageProvider);
    // User filters count as well, although this panel has no chips for them.
    _clear->setVisible(!state.userFilters.isEmpty() || !state.colorFilters.isEmpty());
}

// A widget takes one layout at a time, so the old one goes before a branch installs its own.
// Deleting a layout leaves the widgets it arranged alive, hence the loop that removes them.
void CalendarFilterPanel::renderBody() {
    // The body is rebuilt whole: a handful of chips.
    delete _body->layout();
    // A chip may be the sender of the change that got here: it goes after its signal.
    for (QWidget *child : _body->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Leaves _body right away, so the next rebuild does not meet it again, while deleteLater()
        // keeps the object alive until control is back in the event loop.
        child->setParent(nullptr);
        child->deleteLater();
    }
    const AsyncValue<QList<EventColor>> &labels = _ref.read(eventColorsProvider);
    // Tested before the value: with an error present the message is shown, whether or not labels
    // are held too.
    if (labels.hasError()) {
        auto *layout = new QVBoxLayout(_body);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *failed = UiKit::label(t().calendar().label().loadColorFailed(), 13, QFont::Normal, AppColorSlot::red, _body);
        failed->setObjectName(u"calendarFilterError"_s);
        failed->setWordWrap(true);
        layout->addWidget(failed);
        return;
    }
    if (!labels.hasValue()) {
        auto *layout = new QVBoxLayout(_body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new LoadingView(_body));
        return;
    }
    // Lists the codes that are hidden, so an empty list shows every chip with its check.
    const QStringList hidden = _ref.read(desktopCalendarPageProvider).colorFilters;
    auto *flow = new FlowLayout(8, 8, _body);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const EventColor &label : labels.value()) {
        // A copy, as the click handler keeps it beyond this loop and its reference into the
        // provider's list.
        const QString code = label.color();
        auto *chip = new CalendarFilterChip(code, label.label().value_or(QString()), ColorUtil::parseColor(code),
                                            hidden.contains(code), _body);
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            _ref.notifier(desktopCalendarPageProvider).toggleColorFilter(code);
            _ref.read(appointmentDataSourceProvider)->changedFilter();
        });
        flow->addWidget(chip);
    }
}

} // namespace kivelo
