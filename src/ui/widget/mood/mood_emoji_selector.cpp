/*
 * Draws the moods in a row and turns the mouse and the arrow keys into a choice. The selected and
 * the hovered mood are the whole input: retarget() passes them to two transition sets, and
 * paintEvent() reads the running values back as amounts from 0 to 1. Painting, hit testing and
 * tooltips share the geometry of itemRect(), so they cannot drift apart. setSelected() emits
 * nothing; moodChosen comes only from a mouse press or an arrow key.
 */
#include "ui/widget/mood/mood_emoji_selector.h"

#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "model/core/mood/mood_scale.h"
#include "ui/widget/mood/mood_icon.h"
#include "widgets/transition_set.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace kivelo {

namespace {

constexpr int kPadding = 8;
constexpr int kBorder = 2;
constexpr int kMoodChangeMs = 150;

QString moodKey(int mood) { return QString::number(mood); }

// Mixes each channel in a straight line, alpha included: `t` 0 gives `a`, 1 gives `b`, and an
// alpha of 0.2 and one of 0.6 meet at 0.4 halfway.
QColor mixedColor(const QColor &a, const QColor &b, double t) {
    const auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    QColor out;
    out.setRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
    return out;
}

} // namespace

MoodEmojiSelector::MoodEmojiSelector(int iconSize, QWidget *parent)
    : QWidget(parent), _iconSize(iconSize),
      _active(new TransitionSet(kMoodChangeMs, QEasingCurve::OutCubic, [this] { update(); }, this)),
      _chosen(new TransitionSet(kMoodChangeMs, QEasingCurve::OutCubic, [this] { update(); }, this)) {
    retarget();
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void MoodEmojiSelector::setSelected(std::optional<int> moodType) {
    _selected = moodType;
    retarget();
    update();
}

// Has to run after each change of _selected or _hovered. The selected mood counts as active too,
// so it stays enlarged when the mouse leaves it; an empty optional equals no mood.
void MoodEmojiSelector::retarget() {
    for (int mood = mood_scale::kWorst; mood <= mood_scale::kBest; ++mood) {
        _active->setTarget(moodKey(mood), _selected == mood || _hovered == mood);
        _chosen->setTarget(moodKey(mood), _selected == mood);
    }
}

double MoodEmojiSelector::activeness(int moodType) const { return _active->value(moodKey(moodType)); }

double MoodEmojiSelector::selectedness(int moodType) const { return _chosen->value(moodKey(moodType)); }

QSize MoodEmojiSelector::sizeHint() const {
    // With the default icon of 48 the box is 48 + 2 * (8 + 2) = 68, which gives a hint of 372 by
    // 76.
    const int box = _iconSize + 2 * (kPadding + kBorder);
    return {5 * box + 4 * 8, box + 8};
}

QRect MoodEmojiSelector::itemRect(int moodType) const {
    const int box = _iconSize + 2 * (kPadding + kBorder);
    const int index = moodType - mood_scale::kWorst;
    // Evenly spaced across the row.
    const double slot = double(width()) / 5.0;
    // At a width of 400 each slot is 80 wide, so a box of 68 starts 6 pixels into its slot and the
    // third one lies at 166.
    const QRect logical(int(slot * index + (slot - box) / 2), (height() - box) / 2, box, box);
    // Mirrors the row in right-to-left layouts, where the worst mood is then on the right.
    return QStyle::visualRect(layoutDirection(), rect(), logical);
}

std::optional<int> MoodEmojiSelector::moodAt(const QPoint &point) const {
    for (int mood = mood_scale::kWorst; mood <= mood_scale::kBest; ++mood) {
        if (itemRect(mood).contains(point)) return mood;
    }
    return std::nullopt;
}

void MoodEmojiSelector::paintEvent(QPaintEvent *) {
    const AppColors colors = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int mood = mood_scale::kWorst; mood <= mood_scale::kBest; ++mood) {
        const QRectF box = itemRect(mood);
        const double active = activeness(mood);
        const double selected = selectedness(mood);
        // The hover fill gives way to the accent tint as the item becomes the selected one.
        QColor hoverFill = colors.quaternaryFill();
        hoverFill.setAlphaF(hoverFill.alphaF() * float(active));
        QColor chosenFill = colors.accent();
        chosenFill.setAlphaF(0.1f);
        const QColor fill = mixedColor(hoverFill, chosenFill, selected);
        QColor border = colors.accent();
        border.setAlphaF(border.alphaF() * float(selected));
        p.setPen(border.alpha() > 0 ? QPen(border, kBorder) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 12, 12);
        const double size = _iconSize * (1.0 + 0.1 * active);
        // An icon of 48 grows to 52.8 when fully active, still within its padding, while its
        // opacity goes from 0.6 to 1.
        p.setOpacity(0.6 + 0.4 * active);
        MoodIcon::paint(p, QRectF(box.center().x() - size / 2, box.center().y() - size / 2, size, size), mood);
        // Set back before the next round, or the next item's fill and border would be drawn faded
        // as well.
        p.setOpacity(1.0);
    }
    if (hasFocus() && _selected) {
        p.setPen(QPen(colors.accent(), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(itemRect(*_selected)).adjusted(-2, -2, 2, 2), 13, 13);
    }
}

void MoodEmojiSelector::mouseMoveEvent(QMouseEvent *event) {
    const auto mood = moodAt(event->position().toPoint());
    // Moves within one item change nothing, so the repaint is kept for crossing into or out of an
    // item.
    if (mood != _hovered) {
        _hovered = mood;
        retarget();
        update();
    }
}

void MoodEmojiSelector::leaveEvent(QEvent *) {
    _hovered.reset();
    retarget();
    update();
}

void MoodEmojiSelector::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    if (const auto mood = moodAt(event->position().toPoint())) {
        setSelected(*mood);
        emit moodChosen(*mood);
    }
}

void MoodEmojiSelector::keyPressEvent(QKeyEvent *event) {
    // The row is mirrored in right-to-left layouts, so the step is turned round to make the arrow
    // move the way it points.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    if (event->key() == Qt::Key_Right) step = rtl ? -1 : 1;
    if (event->key() == Qt::Key_Left) step = rtl ? 1 : -1;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With nothing selected, the start lies just outside the range, so Right picks the worst mood
    // and Left the best. At either end the clamp keeps the mood, and moodChosen is emitted all the
    // same.
    const int next = std::clamp(_selected.value_or(step > 0 ? mood_scale::kWorst - 1 : mood_scale::kBest + 1) + step,
                                mood_scale::kWorst, mood_scale::kBest);
    setSelected(next);
    emit moodChosen(next);
}

bool MoodEmojiSelector::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const auto mood = moodAt(help->pos())) {
            // The item's rectangle is passed along so that Qt hides the tooltip once the cursor
            // leaves that item.
            QToolTip::showText(help->globalPos(), moodLabel(*mood), this, itemRect(*mood));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace kivelo
