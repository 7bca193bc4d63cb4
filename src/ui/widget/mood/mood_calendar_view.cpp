/*
 * Shows the moods of a month on a timeline with a row for each member. Changes in the members, the
 * moods or the signed-in member's id run render(), which fills the data source; the calendar then
 * draws through the two painters set in the constructor. Painting and tapping both pick a cell's
 * mood with dayFace(), so a tap opens the mood that is drawn. The month is kept in step both ways
 * between the timeline and the page, and each direction acts only on a different month, so they do
 * not chase each other.
 */
#include "ui/widget/mood/mood_calendar_view.h"

#include "design_system/drawn_text.h"
#include "i18n/locale_settings.h"
#include "design_system/app_theme.h"
#include "state/calendar/calendar_state.h"
#include "state/mood/mood_state.h"
#include "ui/components/avatar_image.h"
#include "ui/widget/mood/mood_calendar_data_source.h"
#include "ui/widget/mood/mood_detail_dialog.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/widget/mood/mood_icon.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_layout.h"
#include "widgets/calendar/calendar_view.h"
#include "foundation/core/household_zone.h"
#include "i18n/text_binding.h"
#include "ui/components/ui_kit.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The row header: the member's avatar (a letter disc while none is loaded) over the name.
void paintMemberHeader(QPainter &p, const CalendarResourceDetails &details, const AvatarImage *avatar) {
    const AppColors colors = AppTheme::colors();
    const QRectF box = details.bounds;
    p.setRenderHint(QPainter::Antialiasing);
    const QString name = details.resource.displayName;
    // Disc, gap and name take 32 + 4 + 14 = 50 pixels and are centred as a block. A box 80 high
    // starts the disc 15 down; one under 54 high keeps the least margin of 2 and lets the name run
    // lower.
    const QRectF disc(box.center().x() - 16, box.top() + std::max(2.0, (box.height() - 50) / 2), 32, 32);
    if (avatar) {
        avatar->paintInto(p, disc);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(AvatarImage::letterColor(name));
        p.drawEllipse(disc);
        QFont font = p.font();
        font.setPixelSize(14);
        font.setWeight(QFont::DemiBold);
        p.setFont(font);
        p.setPen(Qt::white);
        DrawnText::draw(p, QRectF(disc), Qt::AlignCenter, AvatarImage::letterOf(name));
    }
    // The letter branch leaves a 14 pixel demi-bold font and a white pen on the painter, so size,
    // weight and pen are all set again for the name.
    QFont font = p.font();
    font.setPixelSize(10);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(colors.label());
    const QRectF line(box.left() + 2, disc.bottom() + 4, box.width() - 4, 14);
    DrawnText::draw(p, line, Qt::AlignHCenter | Qt::AlignTop,
                    QFontMetrics(font).elidedText(name, Qt::ElideRight, int(line.width())));
}

} // namespace

MoodCalendarView::MoodCalendarView(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _controller(new CalendarController(this)),
      _source(new MoodCalendarDataSource(this)) {
    setObjectName(u"moodCalendarView"_s);
    // The kind and date are set before the view is made, so it opens on the page's month instead
    // of moving there afterwards.
    _controller->setView(CalendarViewKind::timelineMonth);
    _controller->setDisplayDate(_ref.read(selectedMoodMonthProvider).date());
    _calendar = new CalendarView(_controller, this);
    _calendar->setObjectName(u"moodTimeline"_s);
    CalendarViewSettings settings;
    settings.resourcePanelWidth = 60;
    settings.transparentSelection = true;
    _calendar->setSettings(settings);
    _calendar->setDataSource(_source);
    // The avatar is looked up at each paint and not captured, since updateAvatars() deletes those
    // of members who have left.
    _calendar->setResourcePainter([this](QPainter &p, const CalendarResourceDetails &details) {
        paintMemberHeader(p, details, avatarOf(details.resource.id));
    });
    _calendar->setAppointmentPainter([this](QPainter &p, const CalendarAppointmentDetails &details) {
        const DailyMood *mood = _source->dayFace(details.appointments);
        if (!mood) return;
        // The map holds one mood per member, so comparing ids tells whether this face is the
        // author's latest shown mood.
        const auto latest = _source->getLatestMoodsPerUser().constFind(mood->userId());
        const bool isLatest = latest != _source->getLatestMoodsPerUser().cend() && latest->id() == mood->id();
        const double side = std::min({48.0, details.bounds.width(), details.bounds.height()});
        const QRectF box(details.bounds.center().x() - side / 2, details.bounds.center().y() - side / 2, side, side);
        // Both sizes shrink with the box: a side of 48 gives 40 and 32, a side of 36 gives 30 and
        // 24.
        MoodIcon::paintBadge(p, box, mood->moodType(), isLatest, int(side * 40 / 48), int(side * 32 / 48));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // An unreadable month would otherwise look like a month without moods; the timeline and its
    // navigation stay usable below the line.
    _failure = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::red, this);
    _failure->setObjectName(u"moodTimelineFailure"_s);
    _failure->setAlignment(Qt::AlignCenter);
    _failure->setContentsMargins(16, 10, 16, 10);
    _failure->hide();
    TextBinding::bind(_failure, [this] { _failure->setText(t().error().loadFailed()); });
    layout->addWidget(_failure);
    layout->addWidget(_calendar, 1);

    connect(_calendar, &CalendarView::tapped, this, [this](const CalendarTap &tap) {
        if (tap.element == CalendarTap::Element::appointment && !tap.appointments.isEmpty()) {
            // An appointment without a shown mood opens nothing; it does not fall through to the
            // form for a new mood.
            if (const auto mood = _source->dayFace(tap.appointments)) {
                showMoodDetailDialog(_ref.container(), window(), *mood);
            }
        } else if (tap.element == CalendarTap::Element::cell && tap.date.isValid()) {
            // A mood of the signed-in member, whatever row was tapped.
            showMoodFormDialog(_ref.container(), window(), std::nullopt,
                               HouseholdZone::at(tap.date));
        }
    });
    // Whatever month the timeline shows becomes the page's month.
    connect(_calendar, &CalendarView::displayedMonthChanged, this, [this](const QDate &middle) {
        const QDate shown = _ref.read(selectedMoodMonthProvider).date();
        // The year is compared too, or a jump of exactly twelve months would go unnoticed.
        if (middle.isValid() && (middle.year() != shown.year() || middle.month() != shown.month())) {
            _ref.set(selectedMoodMonthProvider, HouseholdZone::at(middle));
        }
    });
    _ref.watch(selectedMoodMonthProvider, [this](const QDateTime &month) {
        const QDate shown = _controller->displayDate();
        // A new date within the month already on display does not move the timeline, so its
        // position is kept.
        if (shown.year() != month.date().year() || shown.month() != month.date().month()) {
            _controller->setDisplayDate(month.date());
        }
    });
    _ref.watch(moodMembersProvider, [this] { render(); });
    _ref.watch(monthlyMoodsProvider, [this] { render(); });
    _ref.watch(myMemberIdProvider, [this] { render(); });
    // Fills the view with whatever the providers hold now; the watches above take care of later
    // changes.
    render();
}

// The members go in first, because updateRowHeight() counts them in the data source. Members
// without a value count as none, while moods without a value leave the earlier ones in place.
void MoodCalendarView::render() {
    const auto *members = _ref.read(moodMembersProvider).valueOrNull();
    _source->setMemberResources(members ? *members : QList<User>());
    updateAvatars(members ? *members : QList<User>());
    updateRowHeight();
    const auto &moods = _ref.read(monthlyMoodsProvider);
    if (const auto *list = moods.valueOrNull()) {
        const auto *me = _ref.read(myMemberIdProvider).valueOrNull();
        // An id that is not loaded and a user without a member id both reach the filter as
        // nullopt. The result depends on that id, which is why its provider is watched as well.
        _source->setMoods(mood_rules::filterFor(*list, std::nullopt, me ? *me : std::nullopt));
    }
    // A failed load leaves what was shown; with nothing shown before, the line says it failed.
    const auto &membersValue = _ref.read(moodMembersProvider);
    // A retry hides the line while it runs, and a failed reload that still holds its earlier value
    // does not show it.
    const auto failedBare = [](const auto &value) {
        return value.hasError() && !value.isLoading() && !value.valueOrNull();
    };
    _failure->setVisible(failedBare(moods) || failedBare(membersValue));
}

void MoodCalendarView::updateRowHeight() {
    // Starts from the current settings so that the panel width and the transparent selection set
    // in the constructor survive.
    CalendarViewSettings settings = _calendar->settings();
    // The view's whole height is shared among the rows shown at once, the day header not taken
    // off first: ten members then scroll by the header's height.
    const int rows = rowHeight(int(_source->members().size()), height());
    // This runs on each render and resize, and the settings are handed over again only when the
    // height differs.
    if (settings.resourceRowHeight != rows) {
        settings.resourceRowHeight = rows;
        _calendar->setSettings(settings);
    }
}

void MoodCalendarView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateRowHeight();
}

// Carries the avatars of members who stay over to the new map, so a change in the list does not
// load all pictures again. What take() leaves behind in _avatars belongs to members no longer
// listed.
void MoodCalendarView::updateAvatars(const QList<User> &members) {
    QHash<QString, AvatarImage *> kept;
    for (const User &member : members) {
        AvatarImage *avatar = _avatars.take(member.id());
        if (avatar) {
            avatar->setUser(member); // fetches again only for another picture
        } else {
            avatar = new AvatarImage(member, 32, this);
            avatar->setObjectName(u"moodRowAvatar_"_s + member.id());
            // The widget itself is never shown; it serves as a picture source that
            // paintMemberHeader() draws from. When its look changes, the calendar has to be
            // repainted in its place.
            avatar->hide();
            connect(avatar, &AvatarImage::appearanceChanged, _calendar, qOverload<>(&QWidget::update));
        }
        kept.insert(member.id(), avatar);
    }
    // Deletes the avatars left over before the map is replaced. The update() below merely
    // schedules a paint, so the painter runs with the new map and meets no deleted avatar.
    qDeleteAll(_avatars);
    _avatars = kept;
    _calendar->update();
}

} // namespace kivelo
