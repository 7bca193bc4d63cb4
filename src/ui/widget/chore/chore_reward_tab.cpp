/*
 * Shows the members' point cards, the reserved redemptions and the rewards that can be exchanged,
 * and carries out the actions on them. Four watched providers feed three areas; a change marks its
 * area as pending, and one queued call redraws what is marked. Clicks start coroutines that ask
 * for confirmation, await a write through the reward notifier and then invalidate the affected
 * providers, which brings the new state back through the same watches. The buttons and cards carry
 * the id of their row in their object names, and the lookup methods rely on that.
 */
#include "ui/widget/chore/chore_reward_tab.h"

#include "foundation/core/uuid.h"

#include "data/preferences_service.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/menu_entry.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/reward_form_dialog.h"
#include "widgets/clickable.h"
#include "widgets/fitted_label.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <qcoro/qcorosignal.h>

#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The card size is fixed. The height is also the height of the strip that holds the cards, so the
// two change together.
constexpr int kCardWidth = 300;
constexpr int kCardHeight = 180;
// Used between columns and between rows, so it enters both the cell width and the grid's total
// height.
constexpr int kGridGap = 16;

// One member's point card: the member's gradient with two faint circles, "POINT CARD" and the
// avatar, the available points and the name, and earned / used / reserved.
class PointCard : public QWidget {
public:
    PointCard(const UserPointBalance &balance, QWidget *parent) : QWidget(parent), _balance(balance) {
        setFixedSize(kCardWidth, kCardHeight);
        // pointCards() recognises the cards by this prefix, so the two strings must stay the same.
        setObjectName(u"chorePointCard_"_s + balance.userId());
        setProperty("available", balance.availablePoints());
        const std::optional<User> user = balance.user();
        // A balance without a user passes no colour text on and leaves the choice to the
        // conversion function.
        _color = pointCardColorFromString(user ? std::optional<QString>(user->pointCardColor()) : std::nullopt);
        // A missing user, a missing name and an empty name all end as an empty string, which
        // nameShown() replaces when the card is painted.
        _name = user && user->name() && !user->name()->isEmpty() ? *user->name() : QString();
        _avatar = new AvatarImage(user, 32, this);
        place();
    }

    QString nameShown() const { return _name.isEmpty() ? t().chore().point().available() : _name; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // The avatar is a child widget with a fixed geometry, not painted content, so a change of
    // direction has to move it explicitly. The base class still gets the event.
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LayoutDirectionChange) place();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The clip stays set for the whole painting. It rounds the corners of the gradient and
        // cuts off the parts of the two circles that lie outside the card.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 16, 16);
        p.setClipPath(clip);
        const auto [start, end] = ChoreRewardTab::cardGradient(_color, AppTheme::colors());
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        p.fillRect(rect(), gradient);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(255 * 0.08)));
        // At 300 by 180 this square runs from x 240 to 360 and y -60 to 60, so the circle is
        // centred on the top right corner and a quarter of it shows.
        p.drawEllipse(QRectF(width() - 60, -60, 120, 120));
        p.setBrush(QColor(255, 255, 255, int(255 * 0.05)));
        // Centred on the bottom left corner: x -50 to 50 and y 130 to 230 on a card 180 high. Both
        // circles use plain coordinates and keep their corners when the window runs right to left.
        p.drawEllipse(QRectF(-50, height() - 50, 100, 100));

        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The area inside the margins: on a 300 by 180 card it starts at 20, 16 and is 260 wide
        // and 148 high. The text positions below are laid out from its left edge and mirrored
        // afterwards.
        const QRect inner = rect().adjusted(20, 16, -20, -16);
        const auto visual = [&](const QRect &r) { return QStyle::visualRect(layoutDirection(), rect(), r); };
        // The exclusive or swaps the left and right flags, so AlignLeft becomes AlignRight, and
        // leaves the vertical flag as it is.
        const auto align = [&](Qt::Alignment a) { return rtl ? (a ^ (Qt::AlignLeft | Qt::AlignRight)) : a; };
        p.setPen(Qt::white);
        MaterialIcon::paint(p, visual(QRect(inner.left(), inner.top() + 8, 16, 16)), u"star"_s, Qt::white);
        // Each font below starts as a fresh copy of the widget's own, so the bold and the letter
        // spacing set here do not leak into the other texts.
        QFont font = this->font();
        font.setPixelSize(12);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        p.setFont(font);
        // The text starts 22 from the inner edge, which is the 16 of the star and a gap of 6. The
        // star sits 8 down in this 32 high line and is therefore centred on it.
        p.drawText(visual(QRect(inner.left() + 22, inner.top(), 160, 32)), align(Qt::AlignLeft | Qt::AlignVCenter),
                   u"POINT CARD"_s);
        // The avatar's ring: white at 30 %.
        p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.3)), 2));
        p.setBrush(Qt::NoBrush);
        // Drawn around wherever the avatar currently stands, 2 pixels outside it, so it follows
        // place() in both directions without a position of its own.
        p.drawEllipse(QRectF(_avatar->geometry()).adjusted(-2, -2, 2, 2));

        // Available points, "pt" on the same baseline, the name under them.
        p.setPen(Qt::white);
        QFont big = this->font();
        big.setPixelSize(32);
        big.setBold(true);
        const QString number = QString::number(_balance.availablePoints());
        const int baseline = inner.top() + 84;
        QFont unit = this->font();
        unit.setPixelSize(16);
        unit.setBold(true);
        // The unit keeps its size of 16 while the number shrinks, so measuring it once before the
        // loop is enough.
        const int unitWidth = QFontMetrics(unit).horizontalAdvance(u"pt"_s);
        // A balance too long for the card at its size is drawn smaller, whole, never cut off.
        while (big.pixelSize() > 12 && QFontMetrics(big).horizontalAdvance(number) + 4 + unitWidth > inner.width()) {
            // The size goes 32, 30, 28 and so on until number, gap and unit fit the inner width of
            // 260, and stops at 12 at the latest. The lower bound also guarantees that the loop
            // ends.
            big.setPixelSize(big.pixelSize() - 2);
        }
        // Measured again because the loop may have changed the font size.
        const int numberWidth = QFontMetrics(big).horizontalAdvance(number);
        // Text drawn at a baseline point has no rectangle to mirror, so both directions are worked
        // out by hand. With a number 60 wide and a unit 20 wide, left to right gives 20 and 84,
        // right to left 219 and 195: the unit then stands to the left of the number.
        const int numberX = rtl ? inner.right() - numberWidth : inner.left();
        const int unitX = rtl ? numberX - 4 - unitWidth : numberX + numberWidth + 4;
        p.setFont(big);
        p.drawText(QPoint(numberX, baseline), number);
        p.setFont(unit);
        p.drawText(QPoint(unitX, baseline), u"pt"_s);
        QFont nameFont = this->font();
        nameFont.setPixelSize(13);
        p.setFont(nameFont);
        p.setPen(QColor(255, 255, 255, int(255 * 0.7)));
        const QRect nameRect = visual(QRect(inner.left(), baseline + 4, inner.width(), 18));
        // The name is shortened to the inner width with an ellipsis, unlike the balance above,
        // which shrinks instead.
        p.drawText(nameRect, align(Qt::AlignLeft | Qt::AlignVCenter),
                   QFontMetrics(nameFont).elidedText(nameShown(), Qt::ElideRight, inner.width()));

        // Earned, used, reserved.
        const QList<QPair<QString, qint64>> stats = {{t().chore().point().earned(), _balance.totalEarned()},
                                                  {t().chore().point().used(), _balance.usedPoints()},
                                                  {t().chore().point().reserved(), _balance.reservedPoints()}};
        QFont small = this->font();
        small.setPixelSize(11);
        QFont value = this->font();
        value.setPixelSize(14);
        value.setBold(true);
        int x = inner.left();
        for (const auto &[label, points] : stats) {
            // A column is as wide as the wider of its label and its number, so neither runs into
            // the next column. A label of 30 over a number of 18 takes 30, and the next column
            // starts 50 further on.
            const int w = qMax(QFontMetrics(small).horizontalAdvance(label), QFontMetrics(value).horizontalAdvance(QString::number(points)));
            p.setFont(small);
            p.setPen(QColor(255, 255, 255, int(255 * 0.7)));
            // The label's 16 high line ends exactly where the number's line begins: 34 above the
            // inner bottom, then 18 above it.
            p.drawText(visual(QRect(x, inner.bottom() - 34, w, 16)), align(Qt::AlignLeft | Qt::AlignVCenter), label);
            p.setFont(value);
            p.setPen(Qt::white);
            p.drawText(visual(QRect(x, inner.bottom() - 18, w, 18)), align(Qt::AlignLeft | Qt::AlignVCenter),
                       QString::number(points));
            // x advances in left-to-right coordinates even in a right-to-left window. The
            // mirroring happens when a rectangle is drawn, which puts the first column at the
            // right there.
            x += w + 20;
        }
    }

private:
    void place() {
        // On a 300 wide card the avatar stands at x 248, leaving 20 at the right edge; mirrored it
        // stands at x 20.
        _avatar->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(width() - 20 - 32, 16, 32, 32)));
    }

    UserPointBalance _balance;
    PointCardColor _color = PointCardColor::theme;
    QString _name;
    AvatarImage *_avatar;
};

// The rewards in three columns, each cell 1.2 times as wide as high, 16 apart; as high as its
// rows need (the tab scrolls it).
class RewardGrid : public QWidget {
public:
    explicit RewardGrid(QWidget *parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the surrounding layout to ask heightForWidth(), since the height of the cells
        // follows from their width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Takes the cell over as a child and announces a new size, but gives it no position. That
    // happens in resizeEvent(), so the cells are added before the grid goes into its layout.
    void addCell(QWidget *cell) {
        cell->setParent(this);
        _cells.append(cell);
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounds up to whole rows: 3 cells make 1 row, 4 make 2 and none make 0.
        const int rows = int((_cells.size() + 2) / 3);
        // Without this an empty grid would come out one gap below zero, at -16.
        if (rows == 0) return 0;
        // For 4 cells at a width of 720, a cell is 229 wide and 190 high, so the grid needs 2 *
        // 190 + 16 = 396.
        return rows * cellHeight(width) + (rows - 1) * kGridGap;
    }
    QSize sizeHint() const override { return {720, heightForWidth(720)}; }
    QSize minimumSizeHint() const override { return {300, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override {
        const int w = cellWidth(width());
        const int h = cellHeight(width());
        for (int i = 0; i < _cells.size(); ++i) {
            // The cell with index 4 lands in column 1 of row 1. At a width of 720 that is x 245
            // and y 206, before mirroring.
            const QRect cell((i % 3) * (w + kGridGap), (i / 3) * (h + kGridGap), w, h);
            _cells[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), cell));
        }
        // Raises or lowers the minimum height to what the current width needs, so the scroll area
        // around the tab gives the grid room for all its rows. Once the height matches nothing is
        // set, so the resize this may cause does not go on repeating.
        if (height() != heightForWidth(width())) setMinimumHeight(heightForWidth(width()));
    }

private:
    // Two gaps lie between three columns. The lower bound of 1 matters for widths below 35, where
    // the division gives zero or less; a width of 20 would give -4.
    static int cellWidth(int width) { return qMax(1, (width - 2 * kGridGap) / 3); }
    static int cellHeight(int width) { return int(cellWidth(width) / 1.2); }

    QList<QWidget *> _cells;
};

// A reward card's frame: outlined in the accent colour while its reward can be exchanged.
void styleRewardCard(QWidget *card) {
    const AppColors c = UiKit::colors();
    QColor border = c.accent();
    border.setAlphaF(0.3);
    // The selector names the card itself, so the labels and buttons inside do not get its border.
    // The object name must therefore be set before this runs. A reward that cannot be exchanged
    // keeps a transparent border of the same 2 pixels, so its content does not shift when the
    // state changes.
    card->setStyleSheet(u"#%1 { background: %2; border: 2px solid %3; border-radius: 12px; }"_s.arg(
        card->objectName(), UiKit::hex(c.secondaryBackground()),
        card->property("exchangeable").toBool() ? border.name(QColor::HexArgb) : u"transparent"_s));
}

// Puts an icon on a rounded square in a faint tint of the same colour slot. The square is 16
// larger than the icon, so 20 gives 36 with 8 on each side. It belongs to the given parent.
QWidget *tintedIcon(const QString &icon, int size, AppColorSlot slot, QWidget *parent) {
    auto *square = new QWidget(parent);
    square->setFixedSize(size + 16, size + 16);
    square->setAttribute(Qt::WA_StyledBackground);
    // The tint is worked out inside the binding, because the colour behind the slot differs
    // between themes.
    ThemeBinding::bind(square, [square, slot] {
        QColor tint = UiKit::colors().color(slot);
        tint.setAlphaF(0.12);
        square->setStyleSheet(u"background: %1; border-radius: 8px; border: none;"_s.arg(tint.name(QColor::HexArgb)));
    });
    auto *layout = new QHBoxLayout(square);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(UiKit::icon(icon, size, slot, square), 0, Qt::AlignCenter);
    return square;
}

// The start of a line in the window's direction, whatever the direction of the text itself: a
// Latin title in an Arabic window stands at the right.
Qt::Alignment leadingEdge() {
    // AlignAbsolute keeps Qt from swapping left and right by itself, since the side has already
    // been chosen here from the application's direction.
    return (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
           Qt::AlignVCenter;
}

// A thin horizontal scroll bar over the bottom edge of `area` (whose own bar is off), moving with
// it, shown while the content runs past the width.
void overlayScrollBar(QAbstractScrollArea *area) {
    constexpr int kThickness = 8;
    // The area's own bar goes on tracking range and value although its policy hides it. The drawn
    // bar is a second one that copies it.
    QScrollBar *inner = area->horizontalScrollBar();
    auto *bar = new QScrollBar(Qt::Horizontal, area);
    bar->setObjectName(u"chorePointCardBar"_s);
    bar->setFixedHeight(kThickness);
    ThemeBinding::bind(bar, [bar] {
        QColor handle = UiKit::colors().secondaryLabel();
        // Multiplies the colour's own alpha instead of replacing it, so a label colour that is
        // already translucent gets fainter still.
        handle.setAlphaF(handle.alphaF() * 0.6);
        bar->setStyleSheet(u"QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }"
                           "QScrollBar::handle:horizontal { background: %2; border-radius: %3px; min-width: 32px; }"
                           "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; border: none; }"
                           "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"_s
                               .arg(kThickness)
                               .arg(UiKit::hex(handle))
                               .arg(kThickness / 2));
    });
    // Starts hidden and is shown by the first range that has something to scroll.
    bar->hide();
    const auto place = [area, bar] { bar->setGeometry(0, area->height() - kThickness, area->width(), kThickness); };
    QObject::connect(inner, &QScrollBar::rangeChanged, bar, [bar, inner, place](int min, int max) {
        // The steps are copied along with the range because the page step decides how long the
        // handle is.
        bar->setRange(min, max);
        bar->setPageStep(inner->pageStep());
        bar->setSingleStep(inner->singleStep());
        bar->setVisible(max > min);
        place();
        // Brings the bar above the area's other children, which would otherwise be able to cover
        // it.
        bar->raise();
    });
    // The two bars drive each other. This does not run in circles, because a scroll bar reports a
    // value only when it really changes.
    QObject::connect(inner, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
    QObject::connect(bar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    // The area's size settles after it is laid out: the bar follows it.
    class Follower : public QObject {
    public:
        Follower(std::function<void()> place, QObject *parent) : QObject(parent), _place(std::move(place)) {}
        // Watches the resize and returns false, so the area still handles the event itself.
        bool eventFilter(QObject *, QEvent *event) override {
            if (event->type() == QEvent::Resize) _place();
            return false;
        }

    private:
        std::function<void()> _place;
    };
    // The follower belongs to the bar and the bar to the area, so all three go together.
    area->installEventFilter(new Follower(place, bar));
}

// A yes/no question whose answers the caller names; the yes answer is red only when it deletes
// or cancels.
QCoro::Task<bool> awaitAnswer(ConfirmDialog *opened) {
    // The dialog is a child of the window and can be destroyed while its answer is awaited. The
    // guarded pointer turns null then, and the line after the wait skips it.
    QPointer<ConfirmDialog> dialog(opened);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // Deletion is deferred because the dialog may still be in the middle of reporting its finished
    // signal.
    if (dialog) dialog->deleteLater();
    // Anything but an accepted dialog counts as no, including one that was simply closed.
    co_return result == QDialog::Accepted;
}

QCoro::Task<bool> askChoice(QWidget *parent, const QString &title, const QString &message, const QString &no,
                            const QString &yes, bool destructive) {
    // This function is not a coroutine itself. The texts passed by reference are used up before it
    // returns, and the waiting is left to awaitAnswer(), which holds nothing but the dialog.
    auto *dialog = new ConfirmDialog(title, message, yes, parent);
    dialog->setObjectName(u"choreRewardConfirm"_s);
    dialog->cancelButton()->setText(no);
    // A destructive question keeps the confirm button as the dialog styles it; the others get the
    // accent colour here.
    if (!destructive) {
        QPushButton *confirm = dialog->confirmButton();
        ThemeBinding::bind(confirm, [confirm] {
            confirm->setStyleSheet(u"QPushButton { color: %1; background: transparent; border: none; padding: 8px 12px; "
                                   "font-weight: bold; }"_s.arg(UiKit::hex(UiKit::colors().accent())));
        });
    }
    dialog->open();
    return awaitAnswer(dialog);
}

} // namespace

ChoreRewardTab::ChoreRewardTab(ProviderContainer &container, QWidget *parent) : QWidget(parent), _ref(container, this) {
    setObjectName(u"choreRewardTab"_s);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *content = new QWidget(scroll);
    content->setObjectName(u"choreRewardContent"_s);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // The three areas are permanent. The render methods replace just the content inside them, so
    // the order on the page stays the same whichever provider answers first.
    _cardsArea = new QWidget(content);
    _cardsLayout = new QVBoxLayout(_cardsArea);
    _cardsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_cardsArea);
    layout->addSpacing(24);

    _reservedArea = new QWidget(content);
    _reservedArea->setObjectName(u"choreReservedSection"_s);
    _reservedLayout = new QVBoxLayout(_reservedArea);
    // The gap of 32 to the rewards belongs to this area, so it disappears together with the
    // section when nothing is reserved.
    _reservedLayout->setContentsMargins(0, 0, 0, 32);
    layout->addWidget(_reservedArea);

    auto *heading = new QHBoxLayout();
    auto *listTitle = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, content);
    heading->addWidget(listTitle);
    heading->addStretch();
    _add = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, content);
    _add->setObjectName(u"choreRewardAdd"_s);
    // Opened without a reward, the form adds a new one; editReward() passes the existing one.
    connect(_add, &QPushButton::clicked, this, [this] { RewardFormDialog::open(this, _ref.container()); });
    heading->addWidget(_add);
    layout->addLayout(heading);
    layout->addSpacing(16);
    _rewardsLayout = new QVBoxLayout();
    _rewardsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_rewardsLayout);
    // Takes up the height left over, so short content stays at the top.
    layout->addStretch();

    TextBinding::bind(this, [this, listTitle] {
        listTitle->setText(t().chore().reward().list());
        _add->setText(t().chore().reward().add());
        renderCards();
        renderReserved();
        _shownRewards.reset(); // its texts are in the old language
        renderRewards();
    });
    // Drawn after the change has settled: reading a value may start its reload and report it at once.
    _ref.watch(allUserPointBalancesProvider, [this] { schedule(Area::cards); });
    _ref.watch(reservedRedemptionsProvider, [this] { schedule(Area::reserved); });
    _ref.watch(choreRewardsProvider, [this] { schedule(Area::rewards); });
    // The balance has no area of its own here: it decides which rewards can be exchanged, so it
    // redraws the rewards.
    _ref.watch(currentUserPointBalanceProvider, [this] { schedule(Area::rewards); });
    // The first drawing is done directly, so the tab shows its content or the loading ring without
    // waiting for a provider to change.
    renderCards();
    renderReserved();
    renderRewards();
}

// Collects changes and draws them once. The first one queues the call and later ones merely join
// the set, so a write that invalidates several providers in a row leads to one pass, with an area
// that was reported twice drawn once.
void ChoreRewardTab::schedule(Area area) {
    const bool idle = _pending.isEmpty();
    _pending.insert(int(area));
    if (!idle) return;
    QMetaObject::invokeMethod(this, [this] {
        // The set is emptied before drawing. A change reported while a render method reads its
        // provider then finds it empty and queues another pass instead of being lost.
        const QSet<int> areas = std::exchange(_pending, {});
        if (areas.contains(int(Area::cards))) renderCards();
        if (areas.contains(int(Area::reserved))) renderReserved();
        if (areas.contains(int(Area::rewards))) renderRewards();
    }, Qt::QueuedConnection);
}

// Without a balance the member counts as having 0 points.
qint64 ChoreRewardTab::availablePoints(const std::optional<UserPointBalance> &balance) {
    return balance ? balance->availablePoints() : 0;
}

// The price may use up the whole balance: 100 points are enough for a reward of 100. Without a
// balance a reward of 0 can still be exchanged.
bool ChoreRewardTab::canExchange(const std::optional<UserPointBalance> &balance, int points) {
    return availablePoints(balance) >= points;
}

// The named colours give fixed pairs that ignore the theme. The theme colour leaves the switch and
// takes the accent from the colours passed in, running from full strength to 80 % opacity.
QPair<QColor, QColor> ChoreRewardTab::cardGradient(PointCardColor color, const AppColors &colors) {
    switch (color) {
    case PointCardColor::ocean: return {QColor(0x25, 0x63, 0xEB), QColor(0x1D, 0x4E, 0xD8)};
    case PointCardColor::violet: return {QColor(0x7C, 0x3A, 0xED), QColor(0x6D, 0x28, 0xD9)};
    case PointCardColor::forest: return {QColor(0x05, 0x96, 0x69), QColor(0x04, 0x78, 0x57)};
    case PointCardColor::sunset: return {QColor(0xEA, 0x58, 0x0C), QColor(0xC2, 0x41, 0x0C)};
    case PointCardColor::rose: return {QColor(0xDB, 0x27, 0x77), QColor(0xBE, 0x18, 0x5D)};
    case PointCardColor::theme: break;
    }
    QColor end = colors.accent();
    end.setAlphaF(0.8);
    return {colors.accent(), end};
}

QList<QWidget *> ChoreRewardTab::pointCards() const {
    QList<QWidget *> cards;
    if (!_cardsContent) return cards;
    // Searches the whole strip, because the cards sit several levels below it.
    for (QWidget *w : _cardsContent->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(u"chorePointCard_"_s)) cards.append(w);
    }
    // Sorted by position on screen, from left to right, so the order means something only once the
    // cards have been laid out.
    std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
    return cards;
}

// This and the three lookups below search by the object name built when the row was drawn. They
// give null for an id that is not on display, so callers have to check.
QWidget *ChoreRewardTab::rewardCard(const QString &rewardId) const {
    return findChild<QWidget *>(u"choreRewardCard_"_s + rewardId);
}

QPushButton *ChoreRewardTab::exchangeButton(const QString &rewardId) const {
    return findChild<QPushButton *>(u"choreRewardExchange_"_s + rewardId);
}

QPushButton *ChoreRewardTab::completeButton(const QString &redemptionId) const {
    return findChild<QPushButton *>(u"choreRedemptionComplete_"_s + redemptionId);
}

QPushButton *ChoreRewardTab::cancelButton(const QString &redemptionId) const {
    return findChild<QPushButton *>(u"choreRedemptionCancel_"_s + redemptionId);
}

void ChoreRewardTab::renderCards() {
    // Deleted at once and not deferred, so the old cards are gone before new ones with the same
    // object names appear. The pointer is cleared because the method may return without a new
    // strip.
    delete _cardsContent;
    _cardsContent = nullptr;
    const QList<UserPointBalance> *balances = _ref.read(allUserPointBalancesProvider).valueOrNull();
    // Nothing loaded yet and an empty list look the same: the whole area is hidden.
    _cardsArea->setVisible(balances && !balances->isEmpty());
    if (!balances || balances->isEmpty()) return;
    auto *strip = new QScrollArea(_cardsArea);
    strip->setObjectName(u"chorePointCardStrip"_s);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is as high as a card, 180. Its scroll bar, shown only when the cards run past the
    // width, is a thin one over the cards' bottom edge (within their inner margin), not a row of
    // its own below them.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setFixedHeight(kCardHeight);
    // Connected before the cards are put in, so the overlay hears the first range they cause.
    overlayScrollBar(strip);
    strip->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *row = new QWidget(strip);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (const UserPointBalance &balance : *balances) layout->addWidget(new PointCard(balance, row), 0, Qt::AlignTop);
    // Keeps a few cards together at the leading edge instead of spreading them over the width.
    layout->addStretch();
    strip->setWidget(row);
    // Lets the row fill a wider strip, while the fixed cards keep it from getting narrower than
    // they need. Three cards take 3 * 300 + 2 * 16 = 932, and below that the strip scrolls.
    strip->setWidgetResizable(true);
    _cardsContent = strip;
    _cardsLayout->addWidget(strip);
}

void ChoreRewardTab::renderReserved() {
    // The section is rebuilt as a whole on every change, so the buttons in it do not outlive a
    // redraw.
    delete _reservedContent;
    _reservedContent = nullptr;
    const QList<ChoreRewardRedemption> *list = _ref.read(reservedRedemptionsProvider).valueOrNull();
    _reservedArea->setVisible(list && !list->isEmpty());
    if (!list || list->isEmpty()) return;
    _reservedContent = new QWidget(_reservedArea);
    auto *layout = new QVBoxLayout(_reservedContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *heading = new QHBoxLayout();
    heading->setSpacing(8);
    heading->addWidget(UiKit::label(t().chore().reward().reserved(), 18, QFont::Bold, AppColorSlot::label, _reservedContent));
    auto *count = new QLabel(QString::number(list->size()), _reservedContent);
    count->setObjectName(u"choreReservedCount"_s);
    ThemeBinding::bind(count, [count] {
        QColor tint = UiKit::colors().orange();
        tint.setAlphaF(0.1);
        count->setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 8px; padding: 1px 8px; "
                             "font-weight: bold; font-size: 12px; }"_s
                                 .arg(UiKit::hex(UiKit::colors().orange()), tint.name(QColor::HexArgb)));
    });
    heading->addWidget(count);
    heading->addStretch();
    layout->addLayout(heading);

    auto *box = new QWidget(_reservedContent);
    box->setObjectName(u"choreReservedBox"_s);
    box->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(box, [box] {
        box->setStyleSheet(u"#choreReservedBox { background: %1; border-radius: 12px; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < list->size(); ++i) {
        // A copy, because the click handlers below keep it and the provider's list may be replaced
        // before a button is pressed.
        const ChoreRewardRedemption redemption = list->at(i);
        // Lines go between the rows, not above the first.
        if (i > 0) rows->addWidget(UiKit::separator(box));
        auto *row = new QWidget(box);
        row->setObjectName(u"choreRedemption_"_s + redemption.id());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 8, 12);
        line->setSpacing(12);
        line->addWidget(tintedIcon(u"card_giftcard"_s, 20, AppColorSlot::orange, row));
        auto *texts = new QVBoxLayout();
        texts->setSpacing(4);
        auto *rewardTitle = UiKit::label(redemption.rewardTitle(), 15, QFont::Bold, AppColorSlot::label, row);
        rewardTitle->setAlignment(leadingEdge());
        texts->addWidget(rewardTitle);
        auto *who = new QHBoxLayout();
        who->setSpacing(6);
        const std::optional<User> user = redemption.user();
        who->addWidget(new AvatarImage(user, 20, row));
        // A member without a name, or a redemption without a user, shows a question mark.
        who->addWidget(UiKit::label(user && user->name() && !user->name()->isEmpty() ? *user->name() : u"?"_s, 12,
                                    QFont::Normal, AppColorSlot::secondaryLabel, row));
        who->addStretch();
        texts->addLayout(who);
        // The texts take the spare width, which pushes the points and the two buttons to the
        // trailing end.
        line->addLayout(texts, 1);
        line->addWidget(UiKit::label(QString::number(redemption.points()) + u" pt"_s, 15, QFont::Bold,
                                     AppColorSlot::orange, row));
        auto *done = UiKit::iconButton(u"check_circle"_s, 24, AppColorSlot::green, row);
        done->setObjectName(u"choreRedemptionComplete_"_s + redemption.id());
        done->setToolTip(t().chore().reward().complete());
        // Both buttons pass on the whole redemption, since the question needs the reward's title
        // and the write needs the id.
        connect(done, &QPushButton::clicked, this, [this, redemption] { complete(redemption); });
        line->addWidget(done);
        auto *undo = UiKit::iconButton(u"cancel"_s, 24, AppColorSlot::red, row);
        undo->setObjectName(u"choreRedemptionCancel_"_s + redemption.id());
        undo->setToolTip(t().common().cancel());
        connect(undo, &QPushButton::clicked, this, [this, redemption] { cancel(redemption); });
        line->addWidget(undo);
        rows->addWidget(row);
    }
    layout->addWidget(box);
    _reservedLayout->addWidget(_reservedContent);
}

// Draws one of four states: the cards already shown with their buttons updated, an error or a ring
// without a list, a notice for an empty list, or a new grid.
void ChoreRewardTab::renderRewards() {
    const auto &rewards = _ref.read(choreRewardsProvider);
    const QList<ChoreReward> *list = rewards.valueOrNull();
    // While the balance reloads its last value stands; with none, 0.
    const std::optional<UserPointBalance> *balance = _ref.read(currentUserPointBalanceProvider).valueOrNull();
    // Two kinds of absence are folded into one: no value loaded, and a loaded value that holds no
    // balance. Both count as 0 points in canExchange().
    const std::optional<UserPointBalance> mine = balance ? *balance : std::nullopt;
    // The shown list is remembered only when a grid was drawn, so the ring, the error and the
    // empty notice do not take this way and are rebuilt.
    if (list && _shownRewards && *_shownRewards == *list) {
        // The same rewards: the cards stay, so a click under way lands on the button it pressed,
        // and only whether each can be exchanged follows the balance.
        for (const ChoreReward &reward : *list) {
            QWidget *card = rewardCard(reward.id());
            QPushButton *button = exchangeButton(reward.id());
            const bool exchangeable = canExchange(mine, reward.points());
            // A card whose state stays the same is left alone, which saves restyling it on each
            // change of the balance.
            if (!card || !button || card->property("exchangeable").toBool() == exchangeable) continue;
            // Set before styling, because styleRewardCard() reads the border from this property,
            // also when the theme changes later.
            card->setProperty("exchangeable", exchangeable);
            styleRewardCard(card);
            button->setEnabled(exchangeable);
        }
        return;
    }
    delete _rewardsContent;
    _rewardsContent = nullptr;
    // Forgotten along with the cards. Otherwise a list that comes back unchanged after an error
    // would be taken for one still on display.
    _shownRewards.reset();
    if (!list) {
        _rewardsContent = new QWidget(this);
        _rewardsContent->setMinimumHeight(120);
        auto *layout = new QVBoxLayout(_rewardsContent);
        // Reached only without a list, so an error while a value is still held does not replace
        // the cards.
        if (rewards.hasError()) {
            auto *text = UiKit::label(t().error().generic(rewards.errorText()), 14, QFont::Normal, AppColorSlot::red,
                                      _rewardsContent);
            text->setObjectName(u"choreRewardsError"_s);
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
            layout->addWidget(text);
        } else {
            layout->addWidget(new ProgressRing(28, 3, AppColorSlot::accent, _rewardsContent), 0, Qt::AlignCenter);
        }
        _rewardsLayout->addWidget(_rewardsContent);
        return;
    }
    if (list->isEmpty()) {
        auto *box = new QWidget(this);
        box->setObjectName(u"choreRewardEmpty"_s);
        box->setAttribute(Qt::WA_StyledBackground);
        ThemeBinding::bind(box, [box] {
            box->setStyleSheet(u"#choreRewardEmpty { background: %1; border-radius: 12px; }"_s.arg(
                UiKit::hex(UiKit::colors().secondaryBackground())));
        });
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(24, 32, 24, 32);
        layout->setSpacing(8);
        layout->addWidget(UiKit::icon(u"card_giftcard"_s, 64, AppColorSlot::tertiaryLabel, box), 0, Qt::AlignCenter);
        auto *title = UiKit::label(t().chore().reward().empty(), 16, QFont::Bold, AppColorSlot::label, box);
        title->setAlignment(Qt::AlignCenter);
        layout->addWidget(title);
        auto *description =
            UiKit::label(t().chore().reward().emptyDescription(), 13, QFont::Normal, AppColorSlot::secondaryLabel, box);
        description->setAlignment(Qt::AlignCenter);
        layout->addWidget(description);
        _rewardsContent = box;
        _rewardsLayout->addWidget(box);
        return;
    }
    auto *grid = new RewardGrid(this);
    grid->setObjectName(u"choreRewardGrid"_s);
    // The cells go in before the grid is added to the layout, so its first resize can place them
    // all.
    for (const ChoreReward &reward : *list) grid->addCell(rewardCardFor(reward, canExchange(mine, reward.points()), grid));
    _rewardsContent = grid;
    // The copy that the next call compares against to decide whether these cards may stay.
    _shownRewards = *list;
    _rewardsLayout->addWidget(grid);
}

QWidget *ChoreRewardTab::rewardCardFor(const ChoreReward &reward, bool exchangeable, QWidget *parent) {
    auto *card = new QWidget(parent);
    card->setObjectName(u"choreRewardCard_"_s + reward.id());
    // Name and property come before the binding, because styleRewardCard() reads both.
    card->setProperty("exchangeable", exchangeable);
    card->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(card, [card] { styleRewardCard(card); });
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout();
    top->addWidget(tintedIcon(u"card_giftcard"_s, 20, AppColorSlot::orange, card));
    top->addStretch();
    auto *more = new QToolButton(card);
    more->setObjectName(u"choreRewardMenu_"_s + reward.id());
    more->setAutoRaise(true);
    more->setIcon(QIcon(MaterialIcon::pixmap(u"more_vert"_s, 20, UiKit::colors().secondaryLabel())));
    // A press opens the menu at once; the button has no action of its own.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(u"QToolButton { border: none; } QToolButton::menu-indicator { image: none; width: 0; }"_s);
    auto *menu = new QMenu(more);
    QAction *edit = menu->addAction(QIcon(MaterialIcon::pixmap(u"edit"_s, 18, UiKit::colors().label())),
                                    t().common().edit());
    QWidgetAction *remove =
        addMenuEntry(menu, u"delete_outline"_s, t().common().delete_(), AppColorSlot::red, AppColorSlot::red);
    // The handlers hold their own copy of the reward, so they do not depend on the list the card
    // was built from.
    connect(edit, &QAction::triggered, this, [this, reward] { editReward(reward); });
    connect(remove, &QAction::triggered, this, [this, reward] { deleteReward(reward); });
    more->setMenu(menu);
    top->addWidget(more);
    layout->addLayout(top);
    auto *title = UiKit::label(QString(), 15, QFont::Bold, AppColorSlot::label, card);
    // The same name on every card, so a search for it has to start at one card and not at the tab.
    title->setObjectName(u"choreRewardTitle"_s);
    title->setAlignment(leadingEdge());
    fitToWidth(title, reward.title(), 2);
    layout->addWidget(title);
    // A reward without a description gets no label, so no empty line is left under the title.
    if (reward.description()) {
        auto *description = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, card);
        description->setObjectName(u"choreRewardDescription"_s);
        description->setAlignment(leadingEdge());
        fitToWidth(description, *reward.description(), 1);
        layout->addWidget(description);
    }
    // Pushes the price and the button to the bottom, so they line up across a row whatever the
    // length of the texts.
    layout->addStretch();
    auto *bottom = new QHBoxLayout();
    bottom->setSpacing(4);
    bottom->addWidget(UiKit::icon(u"star"_s, 16, AppColorSlot::orange, card));
    bottom->addWidget(UiKit::label(QString::number(reward.points()) + u" pt"_s, 14, QFont::Bold, AppColorSlot::orange, card));
    bottom->addStretch();
    auto *exchangeButton = UiKit::filledButton(QString(), t().common().exchange(), AppColorSlot::accent, card);
    exchangeButton->setObjectName(u"choreRewardExchange_"_s + reward.id());
    exchangeButton->setEnabled(exchangeable);
    // A closed exchange reads as closed: grey instead of the primary colour.
    ThemeBinding::bind(exchangeButton, [exchangeButton] {
        const AppColors c = UiKit::colors();
        // Added to the sheet the button already has, because setting a sheet replaces the former
        // one and would lose the filled look.
        exchangeButton->setStyleSheet(exchangeButton->styleSheet() +
                                      u" QPushButton:disabled { background: %1; color: %2; }"_s.arg(
                                          UiKit::hex(c.gray4()), UiKit::hex(c.secondaryLabel())));
    });
    connect(exchangeButton, &QPushButton::clicked, this, [this, reward] { exchange(reward); });
    bottom->addWidget(exchangeButton);
    layout->addLayout(bottom);
    return card;
}

// The coroutines are static and take the reward or redemption by value. The copy lives in the
// coroutine, so a redraw that deletes the clicked card does not pull the data away.
void ChoreRewardTab::exchange(const ChoreReward &reward) { launch(confirmRedeem(this, reward), u"ChoreRewardTab"_s); }

void ChoreRewardTab::complete(const ChoreRewardRedemption &redemption) {
    launch(confirmRedemption(this, redemption, true), u"ChoreRewardTab"_s);
}

void ChoreRewardTab::cancel(const ChoreRewardRedemption &redemption) {
    launch(confirmRedemption(this, redemption, false), u"ChoreRewardTab"_s);
}

void ChoreRewardTab::deleteReward(const ChoreReward &reward) {
    launch(confirmDeleteReward(this, reward), u"ChoreRewardTab"_s);
}

void ChoreRewardTab::editReward(const ChoreReward &reward) { RewardFormDialog::open(this, _ref.container(), reward); }

QCoro::Task<void> ChoreRewardTab::confirmRedeem(ChoreRewardTab *self, ChoreReward reward) {
    // Set up before the first wait. After each wait it tells whether the tab still exists, and
    // self is used only after that check.
    ObjectGuard guard(self);
    const PreferencesService preferences;
    QCoro::Task<std::optional<QString>> load = preferences.loadUserId();
    const std::optional<QString> memberId = co_await load;
    // Without a stored user id there is nobody to redeem for, so the click ends here without a
    // question.
    if (!guard || !memberId) co_return;
    const QString message = t().chore().reward().exchangeConfirm({.title = reward.title(), .points = reward.points()});
    QCoro::Task<bool> question = askChoice(self->window(), t().chore().reward().exchange(), message,
                                           t().common().cancel(), t().chore().reward().exchangeButton(), false);
    const bool yes = co_await question;
    // No, a closed dialog and a tab that has gone all end here, before an id is made or anything
    // is written.
    if (!guard || !yes) co_return;
    const QString rewardId = reward.id();
    const QString member = *memberId;
    // One entry per reward and member, such as "r1/m2", so an unfinished exchange of one reward
    // does not lend its id to another.
    const QString exchange = rewardId + u'/' + member;
    QString &kept = self->_exchanges[exchange];
    // A new entry starts empty and gets its id here. An entry left by a failed attempt keeps its
    // id, so the repeated write names the same redemption.
    if (kept.isEmpty()) kept = Uuid::v4();
    // Copied out because the entry may change or go while the write is awaited. The reference is
    // not used after this.
    const QString id = kept;
    QCoro::Task<bool> write = self->_ref.notifier(choreRewardNotifierProvider).redeemReward(rewardId, member, id);
    const bool ok = co_await write;
    if (!guard) co_return;
    // Stored: the next Exchange is another purchase. Failed: the next one looks for this one first.
    if (ok) self->_exchanges.remove(exchange);
    // Reloaded after a failure as well, so the tab shows what is really stored and not what the
    // attempt was meant to do. The watches turn the four changes into redraws.
    self->_ref.invalidate(choreRewardsProvider);
    self->_ref.invalidate(currentUserPointBalanceProvider);
    self->_ref.invalidate(allUserPointBalancesProvider);
    self->_ref.invalidate(reservedRedemptionsProvider);
    if (ok) {
        SnackBar::show(self, t().chore().reserved(), UiKit::success());
    } else {
        SnackBar::show(self, t().error().generic(self->_ref.read(choreRewardNotifierProvider).errorText()), UiKit::error());
    }
}

QCoro::Task<void> ChoreRewardTab::confirmDeleteReward(ChoreRewardTab *self, ChoreReward reward) {
    ObjectGuard guard(self);
    QCoro::Task<bool> question =
        askChoice(self->window(), t().chore().reward().delete_(), t().chore().reward().deleteConfirm(reward.title()),
                  t().common().cancel(), t().common().delete_(), true);
    const bool yes = co_await question;
    // The reward is deleted only after a yes.
    if (!guard || !yes) co_return;
    const QString id = reward.id();
    QCoro::Task<bool> write = self->_ref.notifier(choreRewardNotifierProvider).deleteReward(id);
    const bool ok = co_await write;
    if (!guard) co_return;
    // Deleting touches just the reward list here; the balances and reservations are not reloaded.
    // A success needs no message, since the card disappears, while a failure is reported below.
    self->_ref.invalidate(choreRewardsProvider);
    if (!ok) {
        SnackBar::show(self, t().error().generic(self->_ref.read(choreRewardNotifierProvider).errorText()), UiKit::error());
    }
}

// Serves both buttons of a reserved row. The flag picks the question, the write, the extra reload
// and the message, so the two ways differ in nothing else.
QCoro::Task<void> ChoreRewardTab::confirmRedemption(ChoreRewardTab *self, ChoreRewardRedemption redemption,
                                                    bool complete) {
    ObjectGuard guard(self);
    const auto texts = t().chore().reward();
    QCoro::Task<bool> question =
        complete ? askChoice(self->window(), texts.complete(), texts.completeConfirm(redemption.rewardTitle()),
                             t().common().cancel(), t().common().complete(), false)
                 : askChoice(self->window(), texts.cancelExchange(), texts.cancelConfirm(redemption.rewardTitle()),
                             t().common().no(), t().common().cancel(), true);
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    const QString id = redemption.id();
    auto &notifier = self->_ref.notifier(choreRewardNotifierProvider);
    // The two branches build the same kind of task, so the wait and everything after it are
    // shared.
    QCoro::Task<bool> write = complete ? notifier.completeRedemption(id) : notifier.cancelRedemption(id);
    const bool ok = co_await write;
    if (!guard) co_return;
    // The current member's balance is watched for the rewards too, so this reload also updates
    // which of them can be exchanged. The reward list itself stays as it is.
    self->_ref.invalidate(currentUserPointBalanceProvider);
    self->_ref.invalidate(allUserPointBalancesProvider);
    self->_ref.invalidate(reservedRedemptionsProvider);
    // The list of redemptions is reloaded in addition when one was completed, not when one was
    // cancelled.
    if (complete) self->_ref.invalidate(rewardRedemptionsProvider);
    // A refused or failed write is said as such: the redemption stays listed as it really is.
    if (ok) {
        SnackBar::show(self, complete ? texts.completed() : texts.canceled(), UiKit::success());
    } else {
        SnackBar::show(self, t().error().generic(self->_ref.read(choreRewardNotifierProvider).errorText()), UiKit::error());
    }
}

} // namespace kivelo
