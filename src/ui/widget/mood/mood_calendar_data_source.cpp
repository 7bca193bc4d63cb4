#include "ui/widget/mood/mood_calendar_data_source.h"

#include "i18n/locale_settings.h"
#include "model/core/mood/mood_scale.h"
#include "state/mood/mood_state.h"
#include "foundation/core/household_zone.h"

namespace kivelo {

void MoodCalendarDataSource::setMemberResources(const QList<User> &members) {
    if (members == _members) return;
    _members = members;
    emit resourcesChanged();
}

void MoodCalendarDataSource::setMoods(const QList<DailyMood> &moods) {
    if (moods == _moods) return;
    _moods = moods;
    _index.clear();
    _index.reserve(_moods.size());
    _appointments.clear();
    _appointments.reserve(_moods.size());
    for (qsizetype i = 0; i < _moods.size(); ++i) {
        _index.insert(_moods.at(i).id(), i);
        // Made once per change: the view asks again for every shown range, and a busy month holds
        // thousands of moods whose local times each cost a zone conversion.
        _appointments.append(appointmentOf(_moods.at(i)));
    }
    _latest = mood_rules::latestPerMember(_moods);
    // The month's moods are replaced whole: the view asks once for what it shows now.
    emit resetted();
}

const DailyMood *MoodCalendarDataSource::moodById(const QString &id) const {
    const auto it = _index.constFind(id);
    return it == _index.cend() ? nullptr : &_moods.at(*it);
}

const DailyMood *MoodCalendarDataSource::dayFace(const QList<CalendarAppointment> &cell) const {
    const DailyMood *face = nullptr;
    for (const CalendarAppointment &appointment : cell) {
        const DailyMood *mood = moodById(appointment.id);
        if (mood && (!face || mood_rules::showsDayBefore(*mood, *face))) face = mood;
    }
    return face;
}

CalendarAppointment MoodCalendarDataSource::appointmentOf(const DailyMood &mood) {
    CalendarAppointment a;
    a.id = mood.id();
    a.subject = moodLabel(mood.moodType());
    a.start = mood.recordedAtLocal();
    // 23:59 of the household's day; a mood of that day's last minute ends before it starts, and the
    // calendar draws such an appointment as a short one at its start.
    a.end = HouseholdZone::at(a.start.date(), QTime(23, 59));
    a.color = Qt::transparent;
    a.resourceIds = QStringList{mood.userId()};
    a.payload = mood.id();
    return a;
}

QList<CalendarAppointment> MoodCalendarDataSource::appointments(const QDate &first, const QDate &last) const {
    QList<CalendarAppointment> out;
    for (const CalendarAppointment &appointment : _appointments) {
        const QDate day = appointment.start.date(); // the mood's local day
        if (day >= first && day <= last) out.append(appointment);
    }
    return out;
}

QList<CalendarResource> MoodCalendarDataSource::resources() const {
    QList<CalendarResource> out;
    for (const User &member : _members) {
        CalendarResource r;
        r.id = member.id();
        r.displayName = member.name().value_or(QString());
        r.color = Qt::transparent;
        out.append(r);
    }
    return out;
}

void MoodCalendarDataSource::handleLoadMore(const QDate &, const QDate &) {
    // The moods come from the page's month value; nothing to fetch here.
    emit loadFinished();
}

} // namespace kivelo
