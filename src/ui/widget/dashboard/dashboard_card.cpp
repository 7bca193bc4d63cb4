/*
 * Draws the dashboard's cards and the pieces they are made of: header, exchangeable body,
 * hoverable rows, shortened texts, icons and mark boxes. A card's shadow falls outside the card's
 * own rectangle, so an ancestor DashboardCardBackdrop paints it, while the card keeps the hover
 * transition and tells the backdrop which area to redraw. The backdrop looks up its cards when it
 * is shown and watches them for moves and resizes. Loading, error, empty and content views replace
 * one another through setBody. Colours are read from the theme while painting, or bound to it.
 */
#include "ui/widget/dashboard/dashboard_card.h"

#include "design_system/app_theme.h"
#include "foundation/color_util.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "reactive/reactive.h"
#include "ui/components/ui_kit.h"
#include "ui/layout/sidebar_item.h"
#include "widgets/bounded_text.h"
#include "widgets/card_frame.h"
#include "widgets/clickable.h"
#include "widgets/progress_ring.h"
#include "widgets/transition_set.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// Outside the namespace: the resource initialiser of a static library has a global name.
static void initDashboardIconResources() {
    // A local static is initialised once, so repeated calls register the icons a single time. A
    // linker may leave out the resource object of a static library that nothing refers to; this
    // call is that reference.
    static const bool registered = [] {
        Q_INIT_RESOURCE(dashboard_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Read again at each call, so a repaint after a theme change uses the new colours.
AppColors colors() { return AppTheme::instance().colors(); }

// The shadow at rest and under the pointer: a blur radius and black's alpha.
constexpr double kRestBlur = 10;
constexpr double kHoverBlur = 12;
constexpr double kRestAlpha = 0.04;
constexpr double kHoverAlpha = 0.06;
const QPointF kShadowOffset(0, 2);
// The shadow is drawn at this strength and then copied at the look's alpha over it: a few percent
// spread over the rings of a drawn shadow would round away in eight-bit pixels.
constexpr double kDrawnAlpha = 0.5;

// The drawn shadow's rings spread as far as a blur of that radius did (measured against it: one
// or two levels of 255 apart on the light and the dark theme).
double drawnBlur(double radius) { return radius; }

// A body state centred in the card: an icon over a message, and below it an optional button.
QWidget *centredMessage(const QString &icon, AppColorSlot iconSlot, const QString &message, QWidget *parent) {
    auto *view = new QWidget(parent);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(16, 16, 16, 16);
    // Together with the stretch at the end this keeps icon and text in the middle at whatever
    // height the card gets.
    layout->addStretch();
    layout->addWidget(UiKit::icon(icon, 32, iconSlot, view), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    auto *text = UiKit::label(message, 13, QFont::Normal, AppColorSlot::tertiaryLabel, view);
    text->setObjectName(u"dashboardCardMessage"_s);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(text);
    layout->addStretch();
    return view;
}

} // namespace

namespace dashboard {

std::function<void()> navigateTo(ProviderContainer &container, DesktopPage page) {
    // The container is captured by reference and must outlive the returned function. The call just
    // sets the navigation request and does not touch a page itself.
    return [&container, page] { container.set(navigationRequestProvider, std::optional<DesktopPage>(page)); };
}

QString iconPath(const char *fileName) {
    // Must run before the path is used, or the resource may not be found.
    initDashboardIconResources();
    return u":/dashboard/icons/"_s + QLatin1String(fileName);
}

QLabel *moreLine(int count, QWidget *parent) {
    // The text is read once, so a language change needs a new line.
    auto *more = UiKit::label(t().dashboard().moreItems(count), 12, QFont::Normal, AppColorSlot::tertiaryLabel, parent);
    more->setObjectName(u"dashboardMoreLine"_s);
    more->setContentsMargins(12, 4, 12, 0);
    return more;
}

} // namespace dashboard

DashboardCard::DashboardCard(std::function<QString()> title, QString iconPath, AppColorSlot tint,
                             std::function<void()> onNavigate, QWidget *parent)
    : QFrame(parent) {
    // The height comes from sizeHint() and minimumSizeHint(): a fixed minimum height would stand
    // in for the layout's own minimum, and a short page would squeeze a tall card's rows into it.
    setMinimumWidth(280);
    setAttribute(Qt::WA_Hover);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The whole header row, empty space included, leads to the page.
    _header = new Clickable(onNavigate, this);
    _header->setObjectName(u"dashboardCardHeader"_s);
    _header->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(_header);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(new DashboardSvgIcon(std::move(iconPath), tint, 18, _header));
    auto *titleLabel = UiKit::label(QString(), 15, QFont::DemiBold, AppColorSlot::label, _header);
    titleLabel->setObjectName(u"dashboardCardTitle"_s);
    row->addWidget(titleLabel);
    row->addStretch();
    auto *seeAll = new DashboardSeeAllButton(_header);
    // The button accepts the left press itself, so the header under it does not see the click and
    // the action has to be connected a second time. onNavigate must hold a function, as it is
    // called without a test.
    connect(seeAll, &QAbstractButton::clicked, this, [onNavigate] { onNavigate(); });
    _seeAll = seeAll;
    row->addWidget(seeAll);
    layout->addWidget(_header);
    // The label is created empty; the title is a function, not a string, so that the binding can
    // ask for it again.
    TextBinding::bind(titleLabel, [titleLabel, title] { titleLabel->setText(title()); });

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    ThemeBinding::bindColor(divider, QPalette::Window, AppColorSlot::border);
    layout->addWidget(divider);

    _bodyLayout = new QVBoxLayout();
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch factor hands the body the height left over by the header and the divider.
    layout->addLayout(_bodyLayout, 1);

    _hover = TransitionSet::forHover([this] { updateShadow(); }, this);
    _hover->setTarget(u"hovered"_s, false);
    // The card starts with a body, so it is not blank before its first data arrives.
    showLoading();
}

// A short body still gives a card of kMinHeight; a taller one keeps its own height, since the
// width of 0 and kMinHeight are just lower bounds.
QSize DashboardCard::sizeHint() const { return QFrame::sizeHint().expandedTo(QSize(0, kMinHeight)); }

// The minimum height equals the preferred one, so a layout short of space cannot squeeze the rows.
// The width may still shrink to what the contents need.
QSize DashboardCard::minimumSizeHint() const { return {QFrame::minimumSizeHint().width(), sizeHint().height()}; }

// Reports the blur for the current hover state, from 10 at rest to 12 under the pointer.
// paintShadow does not read it: it blends two finished shadows instead.
double DashboardCard::shadowBlur() const { return _hover->between(u"hovered"_s, kRestBlur, kHoverBlur); }

QColor DashboardCard::shadowColor() const {
    return QColor::fromRgbF(0, 0, 0, float(_hover->between(u"hovered"_s, kRestAlpha, kHoverAlpha)));
}

// Taken from the hovered blur, the larger of the two, so one margin serves both states and the
// blend between them. Painting and invalidating must use the same margin, or edges of a shadow
// would be left behind.
int DashboardCard::shadowMargin() { return CardShadow::margin(drawnBlur(kHoverBlur), kShadowOffset); }

void DashboardCard::paintShadow(QPainter &painter, const QRectF &card, qreal devicePixelRatio) const {
    // The resting and the hovered shadow, each drawn once per card size, fade into each other.
    const double hovered = _hover->value(u"hovered"_s);
    // Both shadows are drawn at alpha 0.5 and scaled on copying. Halfway through the hover the
    // factors are 0.5 * 0.04 / 0.5 = 0.04 and 0.5 * 0.06 / 0.5 = 0.06, which put black at 0.02 and
    // 0.03 over each other. At either end one of the two has no share and is skipped.
    const QColor drawn = QColor::fromRgbF(0, 0, 0, float(kDrawnAlpha));
    if (hovered < 1) {
        CardShadow::paint(painter, card, kRadius, drawn, drawnBlur(kRestBlur), kShadowOffset, devicePixelRatio,
                          (1 - hovered) * kRestAlpha / kDrawnAlpha);
    }
    if (hovered > 0) {
        CardShadow::paint(painter, card, kRadius, drawn, drawnBlur(kHoverBlur), kShadowOffset, devicePixelRatio,
                          hovered * kHoverAlpha / kDrawnAlpha);
    }
}

void DashboardCard::updateShadow() {
    // Layout widgets may lie between the card and its backdrop, so the search climbs to the
    // nearest one. Without a backdrop above it, the card simply has no shadow to redraw.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *backdrop = qobject_cast<DashboardCardBackdrop *>(w)) {
            const int m = shadowMargin();
            // The card's rectangle in the backdrop's coordinates, widened by the margin because
            // the changing pixels lie around the card. Updating the card itself would not reach
            // them.
            backdrop->update(QRect(mapTo(backdrop, QPoint(0, 0)), size()).adjusted(-m, -m, m, m));
            return;
        }
    }
}

// --- backdrop --------------------------------------------------------------------------------

DashboardCardBackdrop::DashboardCardBackdrop(QWidget *parent) : QWidget(parent) {}

void DashboardCardBackdrop::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const int m = DashboardCard::shadowMargin();
    const qreal dpr = devicePixelRatioF();
    // The search goes through all levels of children. A parent paints before its children, so the
    // cards then cover the middle of their shadows.
    for (DashboardCard *card : findChildren<DashboardCard *>()) {
        if (!card->isVisible()) continue;
        const QRect box(card->mapTo(this, QPoint(0, 0)), card->size());
        // A hover step on one card invalidates a small area; cards whose shadow does not reach it
        // are skipped.
        if (!event->rect().intersects(box.adjusted(-m, -m, m, m))) continue;
        card->paintShadow(painter, QRectF(box), dpr);
    }
}

void DashboardCardBackdrop::showEvent(QShowEvent *event) {
    // Repeated at each show, which picks up cards added while the backdrop was hidden. One added
    // later is not watched until watchCards runs again.
    watchCards();
    QWidget::showEvent(event);
}

void DashboardCardBackdrop::watchCards() {
    // Installing a filter again only moves it to the front: no widget reports twice.
    for (DashboardCard *card : findChildren<DashboardCard *>()) {
        // The widgets between card and backdrop are watched as well: when a wrapper moves, the
        // card shifts on the backdrop without getting a move event of its own.
        for (QWidget *w = card; w && w != this; w = w->parentWidget()) w->installEventFilter(this);
    }
}

bool DashboardCardBackdrop::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        // The whole backdrop is redrawn, so the shadow also disappears from the place the card has
        // left.
        update();
        break;
    default:
        break;
    }
    // The event is only observed; the base class result lets it go on to the widget.
    return QWidget::eventFilter(watched, event);
}

// The one place where the body changes. The card takes over the new widget and deletes the old
// one, so body must not be the widget already shown.
void DashboardCard::setBody(QWidget *body, Body kind) {
    if (_bodyWidget) {
        _bodyLayout->removeWidget(_bodyWidget);
        // Deleted later because the change may be set off by a signal from inside the old body. It
        // is hidden right away so that it does not stay visible until the deletion.
        _bodyWidget->deleteLater();
        _bodyWidget->hide();
    }
    _bodyWidget = body;
    _body = kind;
    _bodyLayout->addWidget(body);
    // Needed because a widget given a new parent is hidden, and a child added to a visible card
    // stays hidden until it is shown.
    body->show();
}

void DashboardCard::showLoading() {
    auto *view = new QWidget(this);
    auto *layout = new QVBoxLayout(view);
    layout->addStretch();
    auto *ring = new ProgressRing(20, 2, AppColorSlot::tertiaryLabel, view);
    layout->addWidget(ring, 0, Qt::AlignCenter);
    layout->addStretch();
    // Both texts are cleared so that no message of an earlier state outlives it; after each of the
    // four show methods at most the one belonging to the current body is set.
    _errorMessage.clear();
    _emptyMessage.clear();
    setBody(view, Body::loading);
}

void DashboardCard::showError(const QString &message) {
    _errorMessage = message;
    _emptyMessage.clear();
    setBody(centredMessage(u"error_outline"_s, AppColorSlot::red, message, this), Body::error);
}

void DashboardCard::showEmpty(const QString &materialIcon, const QString &message) {
    _emptyMessage = message;
    _errorMessage.clear();
    setBody(centredMessage(materialIcon, AppColorSlot::quaternaryLabel, message, this), Body::empty);
}

void DashboardCard::showContent(QWidget *content) {
    _errorMessage.clear();
    _emptyMessage.clear();
    // Makes the card the owner of the content, which from then on lives until the next body
    // replaces it or the card goes.
    content->setParent(this);
    setBody(content, Body::content);
}

void DashboardCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors().background());
    // The corners outside the rounded shape are left unpainted, so the backdrop and its shadow
    // show there.
    painter.drawRoundedRect(rect(), kRadius, kRadius);
}

void DashboardCard::enterEvent(QEnterEvent *event) {
    // Starts the transition, whose steps call updateShadow; the card's own surface looks the same
    // when hovered.
    _hover->setTarget(u"hovered"_s, true);
    QFrame::enterEvent(event);
}

void DashboardCard::leaveEvent(QEvent *event) {
    _hover->setTarget(u"hovered"_s, false);
    QFrame::leaveEvent(event);
}

// --- see all ---------------------------------------------------------------------------------

DashboardSeeAllButton::DashboardSeeAllButton(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"dashboardSeeAll"_s);
    setCursor(Qt::PointingHandCursor);
    // Reachable with the Tab key, while a mouse click does not move the focus here and so draws no
    // focus outline.
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    TextBinding::bind(this, [this] {
        setText(t().dashboard().seeAll());
        // sizeHint depends on the text, so the layout has to measure again when a translation is
        // longer or shorter.
        updateGeometry();
    });
}

QSize DashboardSeeAllButton::sizeHint() const {
    // Text, a gap of 4 and the chevron's 14: a text 40 wide asks for 58 by 20. paintEvent places
    // its parts by the same numbers, so both must change together.
    return {fontMetrics().horizontalAdvance(text()) + 4 + 14, 20};
}

void DashboardSeeAllButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(_hovered ? 0.8 : 1.0);
    const QColor accent = colors().blue();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int textWidth = fontMetrics().horizontalAdvance(text());
    QRect textRect(0, 0, textWidth, height());
    QRect chevron(textWidth + 4, (height() - 14) / 2, 14, 14);
    if (rtl) {
        // Mirrored for right-to-left: the text ends at the right edge and the chevron moves to the
        // left one. A QRect's right is its left plus width minus 1, hence width() - 1.
        textRect.moveRight(width() - 1);
        chevron.moveLeft(0);
    }
    painter.setPen(accent);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    MaterialIcon::paint(painter, chevron, rtl ? u"chevron_left"_s : u"chevron_right"_s, accent);
    if (hasFocus()) {
        // Back to full strength, so the focus outline is not dimmed along with hovered text.
        painter.setOpacity(1.0);
        painter.setPen(QPen(accent, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 3, 3);
    }
}

void DashboardSeeAllButton::enterEvent(QEnterEvent *event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DashboardSeeAllButton::leaveEvent(QEvent *event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// --- rows ------------------------------------------------------------------------------------

DashboardRow::DashboardRow(std::function<void()> action, QWidget *parent)
    : QWidget(parent), _action(std::move(action)), _hover(TransitionSet::forHover([this] { update(); }, this)) {
    setAttribute(Qt::WA_Hover);
    // A row without an action keeps the normal cursor, though it still lights up under the
    // pointer.
    if (_action) setCursor(Qt::PointingHandCursor);
    _hover->setTarget(u"hovered"_s, false);
}

void DashboardRow::paintEvent(QPaintEvent *) {
    const double hovered = _hover->value(u"hovered"_s);
    // At rest the row paints nothing and the card's surface shows through.
    if (hovered <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(colors().quaternaryFill(), hovered));
    painter.drawRoundedRect(rect(), 8, 8);
}

void DashboardRow::enterEvent(QEnterEvent *event) {
    _hover->setTarget(u"hovered"_s, true);
    QWidget::enterEvent(event);
}

void DashboardRow::leaveEvent(QEvent *event) {
    _hover->setTarget(u"hovered"_s, false);
    QWidget::leaveEvent(event);
}

void DashboardRow::mouseReleaseEvent(QMouseEvent *event) {
    // A release outside the row does not count, so a press can be called off by dragging away. The
    // action is copied into the queued call, so it stays whole while it runs even if it deletes
    // the row; if the row is gone before its turn, the call is dropped.
    if (_action && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // The action may replace the page (and with it this row): run it after the event.
        QMetaObject::invokeMethod(this, [action = _action] { action(); }, Qt::QueuedConnection);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// --- texts ----------------------------------------------------------------------------------

DashboardText::DashboardText(const QString &text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                             QWidget *parent)
    : QWidget(parent), _text(BoundedText::clip(text)), _slot(slot) {
    QFont f = font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    setFont(f);
    // Takes the width on offer and keeps the height of one line.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Painted, so screen readers get the text as the name.
    setAccessibleName(_text);
}

void DashboardText::setText(const QString &text) {
    _text = BoundedText::clip(text);
    setAccessibleName(_text);
    // A new text changes the preferred width, so the layout is told as well as the painter.
    updateGeometry();
    update();
}

void DashboardText::setSlot(AppColorSlot slot) {
    _slot = slot;
    // paintEvent prefers a fixed colour to the slot, so one set earlier would hide the new slot if
    // it stayed.
    _color.reset();
    update();
}

void DashboardText::setColor(const QColor &color) {
    // Wins over the slot until the next setSlot, and does not follow a theme change in the
    // meantime.
    _color = color;
    update();
}

QSize DashboardText::sizeHint() const {
    return {fontMetrics().horizontalAdvance(_text) + 2, fontMetrics().height()};
}

// A minimum width of 0 lets a layout make the text narrower than its hint; paintEvent then
// shortens it to the width it got.
QSize DashboardText::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void DashboardText::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setPen(_color.value_or(colors().color(_slot)));
    // The page's direction, not the text's: a Latin title in an Arabic page starts at the right.
    painter.setLayoutDirection(layoutDirection());
    // Shortened at painting time from the full text, so a row that grows wider shows more of it
    // again.
    const QString shown = BoundedText::elided(_text, font(), width());
    painter.drawText(rect(), int(Qt::AlignVCenter | Qt::AlignLeading) | int(Qt::TextSingleLine), shown);
}

// --- icons and boxes -------------------------------------------------------------------------

DashboardSvgIcon::DashboardSvgIcon(QString path, AppColorSlot tint, int size, QWidget *parent)
    : QWidget(parent), _path(std::move(path)), _tint(tint), _size(size) {
    setFixedSize(size, size);
}

void DashboardSvgIcon::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The image is requested at each paint with the current theme colour and the screen's pixel
    // ratio, so the icon follows a theme change or a move to another screen.
    painter.drawImage(QPoint(0, 0),
                      SidebarItem::tintedSvg(_path, _size, colors().color(_tint), devicePixelRatioF()));
}

DashboardMarkBox::DashboardMarkBox(Shape shape, QWidget *parent) : QAbstractButton(parent), _shape(shape) {
    setFixedSize(18, 18);
    // The box takes no keyboard focus, neither by Tab nor by a click.
    setFocusPolicy(Qt::NoFocus);
}

void DashboardMarkBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors().tertiaryLabel(), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline. Moving the outline in by 1 makes it 16 by 16
    // and lets the stroke reach from 0 to 18, so the widget's edge does not cut it.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (_shape == Shape::circle) {
        painter.drawEllipse(box);
    } else {
        painter.drawRoundedRect(box, 5, 5);
    }
}

} // namespace kivelo
