/*
 * Shows one chore as a fixed-height row and turns clicks on it into callbacks. The constructor
 * builds the child widgets once, without content; setChore() then stores a copy of the chore and
 * rewrites the children from it, so one card can show many chores in turn. The check mark, the
 * menu entries and a release on the card body call the functions in Actions, and the card itself
 * changes nothing in the chore. Colours are written into style sheets as fixed text, so a theme
 * change runs setChore() again with the stored chore.
 */
#include "ui/widget/chore/chore_card.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "ui/components/avatar_image.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"
#include "widgets/card_frame.h"
#include "widgets/clickable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;

ChoreCheckMark::ChoreCheckMark(int diameter, QWidget *parent) : QAbstractButton(parent), _diameter(diameter) {
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Lets the mark take focus by Tab as well as by click; paintEvent() then shows the focus as a
    // dotted outline.
    setFocusPolicy(Qt::StrongFocus);
}

// The button is not checkable, so a click alone leaves the mark as it is. The look changes only
// here, when the owner reports the chore's status.
void ChoreCheckMark::setDone(bool done) {
    if (_done == done) return;
    _done = done;
    update();
}

void ChoreCheckMark::paintEvent(QPaintEvent *) {
    // Drawn once per look and then copied: an antialiased ring is rasterised in enough spans for
    // the raster engine to wait on its thread pool, on every mark of every scroll step.
    const AppColors c = UiKit::colors();
    const qreal ratio = devicePixelRatioF();
    const bool focused = hasFocus();
    // The key must name everything the drawing depends on, or a stale picture would be copied. The
    // second field packs two flags: 1 for done, 2 for focused, 3 for both. The last packs the
    // size: 28 by 28 gives 280028. With the colours in the key, a theme change leads to a new
    // drawing.
    const QString key = u"chore-check:%1:%2:%3:%4:%5:%6"_s.arg(_diameter)
                            .arg(int(_done) | int(focused) << 1)
                            .arg(c.accent().rgba())
                            .arg(c.secondaryLabel().rgba())
                            .arg(ratio)
                            .arg(width() * 10000 + height());
    const QPixmap mark = cachedDrawing(key, size(), ratio, [&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing);
        // A pen 2 wide reaches 1 to either side of its path, so the inset of 1 keeps the ring from
        // being cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(_done ? c.accent() : c.secondaryLabel(), 2));
        p.setBrush(_done ? c.accent() : Qt::transparent);
        p.drawEllipse(r);
        if (_done) {
            // The tick grows with the mark but is never thinner than 2: a diameter of 28 gives
            // about 2.33, and anything below 24 gets the minimum.
            QPen pen(Qt::white, std::max(2.0, _diameter / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            QPainterPath tick;
            // The points are fractions of the ring's rectangle, so the tick scales with it. At
            // diameter 28 the rectangle starts at 1 and is 26 wide, and the tick runs from (8.28,
            // 14.52) through (12.44, 18.68) to (19.98, 10.36).
            tick.moveTo(r.left() + r.width() * 0.28, r.top() + r.height() * 0.52);
            tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.68);
            tick.lineTo(r.left() + r.width() * 0.73, r.top() + r.height() * 0.36);
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        if (focused) {
            p.setPen(QPen(c.accent(), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    });
    QPainter p(this);
    p.drawPixmap(0, 0, mark);
}

ChoreCard::ChoreCard(Actions actions, QWidget *parent) : QWidget(parent), _actions(std::move(actions)) {
    setObjectName(u"choreCard"_s);
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(12);
    _check = new ChoreCheckMark(28, this);
    _check->setObjectName(u"choreCheckMark"_s);
    // Before the first setChore() a click does nothing. The callback receives a reference to the
    // card's own copy, which the next setChore() overwrites, so it must copy what it wants to
    // keep.
    connect(_check, &QAbstractButton::clicked, this, [this] {
        if (_chore && _actions.toggle) _actions.toggle(*_chore);
    });
    row->addWidget(_check);
    _stripe = new QWidget(this);
    _stripe->setFixedSize(4, 40);
    row->addWidget(_stripe);

    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    _time = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _time->setObjectName(u"choreTime"_s);
    titleRow->addWidget(_time);
    _title = UiKit::label(QString(), 16, QFont::DemiBold, UiKit::colors().label(), this);
    _title->setObjectName(u"choreTitle"_s);
    // Ignored keeps the title's text width out of the layout's size hint, so a long title cannot
    // widen the card; the stretch gives it whatever room the time leaves.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(_title, 1);
    texts->addLayout(titleRow);
    _category = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _category->setObjectName(u"choreCategory"_s);
    texts->addWidget(_category);
    row->addLayout(texts, 1);

    auto *avatars = new QHBoxLayout();
    avatars->setSpacing(4);
    // The avatars are made up front and stay hidden until setChore() needs them. Their number must
    // match the 3 that setChore() subtracts for the "+n" label.
    for (int i = 0; i < 3; ++i) {
        auto *avatar = new AvatarImage(std::nullopt, 24, this);
        avatar->setObjectName(u"choreAssigneeAvatar"_s);
        avatar->hide();
        _avatars.append(avatar);
        avatars->addWidget(avatar);
    }
    _more = UiKit::label(QString(), 11, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _more->setObjectName(u"choreMoreAssignees"_s);
    _more->setFixedSize(24, 24);
    _more->setAlignment(Qt::AlignCenter);
    avatars->addWidget(_more);
    row->addLayout(avatars);

    _points = UiKit::label(QString(), 12, QFont::Bold, AppColorSlot::orange, this);
    _points->setObjectName(u"chorePoints"_s);
    _points->setAlignment(Qt::AlignCenter);
    row->addWidget(_points, 0, Qt::AlignVCenter);

    _menu = UiKit::iconButton(u"more_vert"_s, 20, AppColorSlot::secondaryLabel, this);
    _menu->setObjectName(u"choreMenuButton"_s);
    connect(_menu, &QPushButton::clicked, this, [this] { showMenu(); });
    row->addWidget(_menu);
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        if (_chore) setChore(*_chore);
    });
}

// Sets the visible state, text and style of the children in both directions, since a reused card
// still carries those of the chore before.
void ChoreCard::setChore(const Chore &chore) {
    _chore = chore;
    const AppColors c = UiKit::colors();
    const bool done = chore.status() == ChoreStatus::done;
    _check->setDone(done);
    setCursor(done ? Qt::ArrowCursor : Qt::PointingHandCursor);

    const std::optional<QColor> color =
        chore.category() ? ChoreView::parseColor(chore.category()->color()) : std::nullopt;
    // Without a category, or with a colour that cannot be parsed, the stripe is hidden; its old
    // style then stays behind unseen.
    _stripe->setVisible(color.has_value());
    if (color) _stripe->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(color->name(QColor::HexArgb)));

    const std::optional<QString> time = chore.scheduledTimeLabel();
    _time->setVisible(time.has_value());
    _time->setText(time.value_or(QString()));
    _title->setText(BoundedText::clip(chore.title(), 200));
    ChoreView::alignLeading(_title);
    ChoreView::alignLeading(_category);
    // The strike-out is set to false as well as true, so a reused card loses the line when it goes
    // from a done chore to an open one.
    QFont font = _title->font();
    font.setStrikeOut(done);
    _title->setFont(font);
    // Colours as style: the list's viewport carries a style sheet, which outranks palettes.
    const QString secondary = u"color: %1; background: transparent;"_s.arg(c.secondaryLabel().name(QColor::HexArgb));
    _title->setStyleSheet(u"color: %1; background: transparent;"_s.arg((done ? c.secondaryLabel() : c.label()).name(QColor::HexArgb)));
    _time->setStyleSheet(secondary);
    _category->setStyleSheet(secondary);
    _category->setVisible(chore.category().has_value());
    _category->setText(chore.category() ? BoundedText::clip(chore.category()->localizedName(), 100) : QString());

    const QList<ChoreAssignee> &assignees = chore.assignees();
    for (int i = 0; i < _avatars.size(); ++i) {
        const bool shown = i < assignees.size();
        _avatars[i]->setVisible(shown);
        if (shown) _avatars[i]->setUser(assignees[i].user());
    }
    // Five assignees fill the three avatars and give "+2". With two assignees the result is -1, so
    // the label is hidden and emptied.
    const qsizetype more = assignees.size() - 3;
    _more->setVisible(more > 0);
    _more->setText(more > 0 ? u"+"_s + QString::number(more) : QString());
    _more->setStyleSheet(u"background: %1; border-radius: 12px; color: %2;"_s.arg(
        c.tertiaryFill().name(QColor::HexArgb), c.secondaryLabel().name(QColor::HexArgb)));

    _points->setText(QString::number(chore.points()) + u"pt"_s);
    // The badge is a faint wash of its colour. HexArgb writes the alpha into the style sheet; the
    // plain colour name would drop it and give a solid badge.
    QColor badge = done ? c.accent() : c.yellow();
    badge.setAlphaF(0.1);
    _points->setStyleSheet(u"background: %1; color: %2; border-radius: 6px; padding: 4px 8px;"_s.arg(
        badge.name(QColor::HexArgb), (done ? c.accent() : c.orange()).name(QColor::HexArgb)));
    // The card's own background depends on the status and is drawn in paintEvent(), so the card
    // needs a repaint besides its children.
    update();
}

QStringList ChoreCard::menuEntries() const {
    if (!_chore) return {};
    QStringList entries;
    if (_chore->status() == ChoreStatus::pending) entries.append(u"skip"_s);
    entries.append(u"delete"_s);
    return entries;
}

namespace {

// A menu entry 48 high whose icon and text take a colour of their own (the red Delete).
QWidgetAction *menuEntry(QMenu *menu, const QString &name, const QString &icon, const QString &text,
                         AppColorSlot slot) {
    auto *action = new QWidgetAction(menu);
    action->setText(text);
    auto *entry = new Clickable([action] { action->trigger(); }, menu);
    entry->setObjectName(name);
    // Both attributes serve the style sheet below: the first lets a plain widget paint a styled
    // background, the second repaints it when the pointer enters or leaves.
    entry->setAttribute(Qt::WA_StyledBackground);
    entry->setAttribute(Qt::WA_Hover);
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFixedHeight(48);
    entry->setStyleSheet(u"#%1 { background: transparent; } #%1:hover { background: %2; }"_s.arg(
        name, UiKit::hex(UiKit::colors().secondaryBackground())));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(16, 0, 24, 0);
    row->setSpacing(12);
    row->addWidget(UiKit::icon(icon, 20, slot, entry));
    row->addWidget(UiKit::label(text, 14, QFont::Normal, slot, entry), 1);
    action->setDefaultWidget(entry);
    // Triggering an action from code does not close its menu, so the signal is tied to close()
    // here. This connection is made before those in showMenu(), and slots run in the order of
    // connection, so the menu is already closed when the card's callback runs.
    QObject::connect(action, &QAction::triggered, menu, &QMenu::close);
    menu->addAction(action);
    return action;
}

} // namespace

void ChoreCard::showMenu() {
    if (!_chore) return;
    auto *menu = new QMenu(this);
    menu->setObjectName(u"choreCardMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu stays open after this function returns, and the card may be given another chore
    // meanwhile. The copy makes the entries act on the chore the menu was opened for.
    const Chore chore = *_chore;
    if (menuEntries().contains(u"skip"_s)) {
        QAction *skip = menuEntry(menu, u"choreMenuSkip"_s, u"skip_next"_s, t().chore().skip(), AppColorSlot::label);
        connect(skip, &QAction::triggered, this, [this, chore] {
            if (_actions.skip) _actions.skip(chore);
        });
    }
    QAction *remove =
        menuEntry(menu, u"choreMenuDelete"_s, u"delete"_s, t().common().delete_(), AppColorSlot::red);
    connect(remove, &QAction::triggered, this, [this, chore] {
        if (_actions.remove) _actions.remove(chore);
    });
    // popup() returns at once, with the menu's corner at the lower left of the button.
    // WA_DeleteOnClose then disposes of the menu, as nothing waits for it here.
    menu->popup(_menu->mapToGlobal(QPoint(0, _menu->height())));
}

QString ChoreCard::titleText() const { return _title->text(); }
QString ChoreCard::pointsText() const { return _points->text(); }
// isHidden() tells whether the avatar itself was hidden. isVisible() would also be false while the
// card or its window is not on screen, and the count would drop to zero.
int ChoreCard::avatarCount() const {
    return static_cast<int>(std::count_if(_avatars.begin(), _avatars.end(), [](AvatarImage *a) { return !a->isHidden(); }));
}
QString ChoreCard::moreAssigneesText() const { return _more->isHidden() ? QString() : _more->text(); }
bool ChoreCard::hasStripe() const { return !_stripe->isHidden(); }

void ChoreCard::mouseReleaseEvent(QMouseEvent *event) {
    // A release also arrives here when the pointer has left the card after the press, so the
    // position test lets the user cancel by dragging away. A done chore, another button or a
    // missing callback falls through to the base class.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _chore &&
        _chore->status() != ChoreStatus::done && _actions.open) {
        _actions.open(*_chore);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ChoreCard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const AppColors c = UiKit::colors();
    const bool done = _chore && _chore->status() == ChoreStatus::done;
    CardFrame::paint(p, size(), 12, c.separator(), done ? c.secondaryBackground() : c.background(), devicePixelRatioF());
}

} // namespace kivelo
