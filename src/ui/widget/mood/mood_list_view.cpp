/*
 * Lists the selected member's moods as painted cards, newest first, with pages of their own for
 * loading, a failed load and no records. A change in one of the watched providers runs render(),
 * which filters and sorts the moods, hands them to the VirtualList and picks the page. The list
 * calls back through createRow, bindRow and rowHeight, and the last two read _moods by index, so
 * _moods has to match the items given to the list. A card's height comes from heightFor and its
 * content from paintEvent, so both must use the same fonts, gaps and diary lines.
 */
#include "ui/widget/mood/mood_list_view.h"

#include "design_system/drawn_text.h"
#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/text_binding.h"
#include "state/calendar/calendar_state.h"
#include "state/mood/mood_state.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/mood/mood_detail_dialog.h"
#include "ui/widget/mood/mood_icon.h"
#include "foundation/color_util.h"
#include "widgets/progress_ring.h"
#include "widgets/transition_set.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

constexpr int kListPadding = 16;
constexpr int kDiaryLines = 3;
// A diary longer than this is never shown whole in a card: the rest is cut before laying out.
constexpr int kDiaryPrefix = 600;

QFont sized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

bool hasDiary(const DailyMood &mood) { return mood.diaryText() && !mood.diaryText()->isEmpty(); }

// The diary's first lines at the width, the last one elided when the text goes on.
QStringList diaryLines(const QString &text, const QFont &font, int width) {
    QTextLayout layout(text.left(kDiaryPrefix), font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    // Ends after three lines, or earlier when createLine has no text left to place.
    while (lines.size() < kDiaryLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width decides where the line breaks, so it must be set before the line's start and
        // length are read.
        line.setLineWidth(width);
        lines.append(layout.text().mid(line.textStart(), line.textLength()).trimmed());
        // Only the third line is marked, and only if text follows it. The added " …" shows that
        // the diary goes on even when the line itself would fit; elidedText then shortens the
        // result if it is too wide.
        if (lines.size() == kDiaryLines && line.textStart() + line.textLength() < layout.text().size()) {
            lines.last() = QFontMetrics(font).elidedText(lines.last() + u" …"_s, Qt::ElideRight, width);
        }
    }
    layout.endLayout();
    // Line breaks typed by the user end lines too.
    QStringList out;
    for (const QString &line : lines) out.append(line.split(u'\n').first());
    return out;
}

} // namespace

// Each step of the hover transition calls update(), so the card repaints while the colour fades.
// The target starts as not hovered.
MoodListCard::MoodListCard(QWidget *parent) : QWidget(parent), _hover(TransitionSet::forHover([this] { update(); }, this)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    _hover->setTarget(u"hovered"_s, false);
}

// A card can be bound again to another mood, so nothing about the old one is kept. Only a repaint
// is asked for here; the height comes from heightFor.
void MoodListCard::setMood(const DailyMood &mood, bool isFirst) {
    _mood = mood;
    _first = isFirst;
    update();
}

// Static, so the list can ask for a row's height without a card. A mood with neither diary nor
// private mark takes 16 + 32 + 16 = 64 pixels; two diary lines with a spacing of 17 add 12 + 34
// and give 110.
int MoodListCard::heightFor(const DailyMood &mood, int width, const QFont &font) {
    int height = kListPadding + 32;
    if (hasDiary(mood)) {
        const QFont diary = sized(font, 14);
        // The width without both paddings is the same as inner in paintEvent. If they differed,
        // the diary could wrap into another number of lines than the height allows for.
        const int lines = int(diaryLines(*mood.diaryText(), diary, width - 2 * kListPadding).size());
        height += 12 + lines * QFontMetrics(diary).lineSpacing();
    }
    if (mood.isPrivate()) height += 8 + QFontMetrics(sized(font, 11)).height();
    return height + kListPadding;
}

void MoodListCard::paintEvent(QPaintEvent *) {
    // A card has no mood until the first setMood, and draws nothing until then.
    if (!_mood) return;
    const AppColors colors = AppTheme::colors();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half of the 1.5 pixel pen, so the frame of the first card lies fully inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(_first ? QPen(colors.accent(), 1.5) : Qt::NoPen);
    p.setBrush(blendColors(colors.secondaryBackground(), colors.secondaryFill(), _hover->value(u"hovered"_s)));
    p.drawRoundedRect(box, 12, 12);

    const Qt::LayoutDirection dir = layoutDirection();
    // The rectangles below are worked out for a left-to-right page, and this mirrors them inside
    // the card when the layout runs right to left.
    const auto visual = [&](const QRect &r) { return QStyle::visualRect(dir, rect(), r); };
    const int inner = width() - 2 * kListPadding;
    MoodIcon::paint(p, visual(QRect(kListPadding, kListPadding, 32, 32)), _mood->moodType());
    const Timestamp at = Timestamp::fromDateTime(_mood->recordedAtLocal());
    const QFont timeFont = sized(font(), 11);
    const QString time = _mood->recordedAtLocal().toString(u"HH:mm"_s);
    // The time is measured first, because the date gets only the width that the time leaves free.
    const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time) + 2;
    p.setFont(timeFont);
    p.setPen(colors.tertiaryLabel());
    DrawnText::draw(p, QRectF(visual(QRect(width() - kListPadding - timeWidth, kListPadding, timeWidth, 32))), Qt::AlignVCenter | Qt::AlignRight, time);
    const QFont dateFont = sized(font(), 16, QFont::DemiBold);
    p.setFont(dateFont);
    p.setPen(colors.label());
    // The date starts after the 32 pixel icon and a gap of 12, and ends 8 pixels before the time.
    // In a card 400 wide with a time of 30, inner is 368 and the date gets 368 - 44 - 30 - 8 = 286
    // pixels.
    const QRect dateRect(kListPadding + 44, kListPadding, inner - 44 - timeWidth - 8, 32);
    DrawnText::draw(p, QRectF(visual(dateRect)), Qt::AlignVCenter | Qt::AlignLeading,
               QFontMetrics(dateFont).elidedText(UiKit::formatDate(at, u"yMMMEd"_s), Qt::ElideRight, dateRect.width()));
    // From here y follows the same steps as heightFor: 12 before the diary, one line spacing per
    // line, and 8 before the private mark.
    int y = kListPadding + 32;
    if (hasDiary(*_mood)) {
        y += 12;
        const QFont diary = sized(font(), 14);
        p.setFont(diary);
        const int lineHeight = QFontMetrics(diary).lineSpacing();
        // Each line in its own direction (a Latin diary in an Arabic page reads left to right),
        // placed at the page's leading edge.
        const Qt::Alignment leading = Qt::AlignAbsolute | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        for (const QString &line : diaryLines(*_mood->diaryText(), diary, inner)) {
            // Saved and restored for each line, so that one line's direction does not carry over
            // to the next line or to the private mark.
            p.save();
            p.setLayoutDirection(line.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            DrawnText::draw(p, QRectF(visual(QRect(kListPadding, y, inner, lineHeight))), Qt::AlignVCenter | leading, line);
            p.restore();
            y += lineHeight;
        }
    }
    if (_mood->isPrivate()) {
        y += 8;
        const QFont small = sized(font(), 11);
        const int h = QFontMetrics(small).height();
        // The lock is 12 pixels wide and the text starts at 16, which leaves a gap of 4.
        MaterialIcon::paint(p, visual(QRect(kListPadding, y, 12, h)), u"lock"_s, colors.tertiaryLabel());
        p.setFont(small);
        p.setPen(colors.tertiaryLabel());
        DrawnText::draw(p, QRectF(visual(QRect(kListPadding + 16, y, inner - 16, h))), Qt::AlignVCenter | Qt::AlignLeading, t().mood().private_());
    }
}

void MoodListCard::enterEvent(QEnterEvent *) { _hover->setTarget(u"hovered"_s, true); }

void MoodListCard::leaveEvent(QEvent *) { _hover->setTarget(u"hovered"_s, false); }

void MoodListCard::mousePressEvent(QMouseEvent *event) {
    // Emitted on the press of the left button, without waiting for the release; other buttons do
    // nothing.
    if (event->button() == Qt::LeftButton) emit tapped();
}

MoodListView::MoodListView(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"moodListView"_s);
    // The view passes itself to the list as the source of its rows and also as its parent widget.
    _list = new VirtualList(this, this);
    _list->setObjectName(u"moodList"_s);
    _list->setContentMargins(QMargins(16, 16, 16, 16));
    _list->setSpacing(8);

    _empty = new QWidget(this);
    auto *emptyLayout = new QVBoxLayout(_empty);
    emptyLayout->addStretch();
    emptyLayout->addWidget(UiKit::icon(u"sentiment_satisfied"_s, 64, AppColorSlot::tertiaryLabel, _empty), 0,
                           Qt::AlignHCenter);
    emptyLayout->addSpacing(16);
    _emptyText = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _empty);
    _emptyText->setObjectName(u"moodListEmpty"_s);
    _emptyText->setAlignment(Qt::AlignCenter);
    _emptyText->setWordWrap(true);
    emptyLayout->addWidget(_emptyText);
    emptyLayout->addStretch();

    _loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(_loading);
    loadingLayout->addWidget(new ProgressRing(28, 3, AppColorSlot::accent, _loading), 0, Qt::AlignCenter);
    _error = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::red, this);
    _error->setAlignment(Qt::AlignCenter);

    _stack = new QStackedLayout(this);
    _stack->addWidget(_list);
    _stack->addWidget(_empty);
    _stack->addWidget(_loading);
    _stack->addWidget(_error);

    // The watches come after all pages are built, because render() switches between them and
    // writes to the empty text.
    _ref.watch(filteredMoodsProvider, [this] { render(); });
    _ref.watch(selectedMoodUserIdProvider, [this] { render(); });
    _ref.watch(moodMembersProvider, [this] { render(); });
    TextBinding::bind(this, [this] {
        _error->setText(t().error().loadFailed());
        // Cards paint their date and private mark in the current language, so the rows have to be
        // refreshed when the texts change.
        _list->refreshRows();
        render();
    });
    render();
}

QString MoodListView::emptyText() const { return _emptyText->text(); }

QWidget *MoodListView::createRow(QWidget *parent) {
    auto *card = new MoodListCard(parent);
    connect(card, &MoodListCard::tapped, this, [this, card] {
        // The mood is read from the card at the moment of the tap and not captured on creation, as
        // the card may show another mood by then.
        if (card->mood()) showMoodDetailDialog(_ref.container(), window(), *card->mood());
    });
    return card;
}

void MoodListView::bindRow(QWidget *row, int index) {
    // The cast relies on createRow making nothing but MoodListCard. Index 0 is the newest mood and
    // gets the frame.
    static_cast<MoodListCard *>(row)->setMood(_moods.at(index), index == 0);
}

// Uses the view's font, while the card paints with its own; the two have to match for the text to
// fit the row.
int MoodListView::rowHeight(int index, int width) { return MoodListCard::heightFor(_moods.at(index), width, font()); }

void MoodListView::render() {
    const AsyncValue<QList<DailyMood>> &value = _ref.read(filteredMoodsProvider);
    const QList<DailyMood> *list = value.valueOrNull();
    // Without a list there is either an error to show or a load still running. The rows and _moods
    // are left as they were.
    if (!list) {
        _stack->setCurrentWidget(value.hasError() ? static_cast<QWidget *>(_error) : _loading);
        return;
    }
    const auto &selected = _ref.read(selectedMoodUserIdProvider);
    QList<DailyMood> own;
    for (const DailyMood &mood : *list) {
        // With no member selected no mood passes, so the list is empty and the code below goes on
        // to the empty page.
        if (selected && mood.userId() == *selected) own.append(mood);
    }
    _moods = mood_rules::newestFirst(own);
    // The first card is framed: a card that moves to or from the top binds again.
    _list->setItems(_revisions.items(
        _moods, [](const DailyMood &m) { return m.id(); },
        [this](const DailyMood &a, const DailyMood &b) {
            return a == b && (a.id() == _moods.first().id()) == (b.id() == _moods.first().id());
        }));
    if (!_moods.isEmpty()) {
        _stack->setCurrentWidget(_list);
        return;
    }
    // The members are needed only for the name in the empty text, so a list with moods does not
    // wait for them.
    const auto *members = _ref.read(moodMembersProvider).valueOrNull();
    if (!members) {
        _stack->setCurrentWidget(_loading);
        return;
    }
    // The selected member by name; an id that is not in this group (kept from another one)
    // names nobody rather than another member.
    QString name = t().common().unknownUser();
    for (const User &member : *members) {
        // A member without a name, or with an empty one, keeps the text for an unknown user.
        if (selected && member.id() == *selected && member.name() && !member.name()->isEmpty()) name = *member.name();
    }
    _emptyText->setText(t().mood().noRecordsForUser(name));
    _stack->setCurrentWidget(_empty);
}

} // namespace kivelo
