// The calendar page's main job as a member does it: create an event on a chosen day, create a
// weekly event, edit one of its later occurrences, delete the first event after the confirmation
// and delete a later occurrence "and the following" ones. Days are chosen by clicking their cells;
// events are opened from the day's list beside the calendar.

#include "journeys/journey.h"

#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"

#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;

namespace {

// Clicks the day's cell in the page's calendar (going to the next month until it is shown) and
// waits until the day's list shows that day.
bool selectDay(Journey &journey, const QDate &day) {
    auto *view = journey.currentPage()->findChild<CalendarView *>();
    if (view == nullptr) return false;
    for (int i = 0; i < 3 && view->cellRect(day).isEmpty(); ++i) {
        const QList<QDate> shown = view->visibleDates();
        if (!journey.click(QStringLiteral("calendarNextMonth"))) return false;
        if (!QTest::qWaitFor([&] { return view->visibleDates() != shown; }, 5000)) return false;
    }
    const QRect cell = view->cellRect(day);
    if (cell.isEmpty()) return false;
    // Near the top of the cell, where the day's number is, above any event bar.
    return journey.click(view, QPoint(cell.center().x(), cell.top() + 6));
}

// Opens the event of this title from the day's list.
bool openFromDayList(Journey &journey, const QString &title) {
    QWidget *list = journey.waitFind(QStringLiteral("calendarEventList"));
    if (list == nullptr) return false;
    QWidget *card = nullptr;
    if (!journey.waitUntil([&] { return (card = journey.findInside(list, title)) != nullptr; },
                           QStringLiteral("\"%1\" in the day's list").arg(title)))
        return false;
    return journey.click(card) && journey.waitFind(QStringLiteral("eventDetailDialog")) != nullptr;
}

} // namespace

class CalendarJourney : public QObject {
    Q_OBJECT

private slots:
    void createRepeatEditDelete_data() { Journey::addVariantRows(); }
    void createRepeatEditDelete() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString single = journey.prefix() + QStringLiteral("dentist");
        const QString weekly = journey.prefix() + QStringLiteral("swimming");
        const QString renamed = journey.prefix() + QStringLiteral("swimming lesson");
        journey.atEnd(QStringLiteral("delete from public.events where title like '%1%%'").arg(journey.prefix()));
        auto live = [&](const QString &title) {
            return QStringLiteral("select count(*) from public.events where title = '%1' and deleted_at is null").arg(title);
        };
        QVERIFY(journey.openPage(DesktopPage::calendar));
        const QDate day = Journey::today().addDays(1);

        // A single event on the chosen day.
        QVERIFY(selectDay(journey, day));
        QVERIFY(journey.click(QStringLiteral("calendarAddButton")));
        QVERIFY(journey.waitFind(QStringLiteral("eventFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("eventTitleField"), single));
        QVERIFY(journey.click(QStringLiteral("eventFormSave")));
        QVERIFY(journey.waitStored(QStringLiteral("select (start_datetime at time zone 'Asia/Tokyo')::date from public.events"
                                                  " where title = '%1'").arg(single),
                                   day.toString(Qt::ISODate)));
        QVERIFY(journey.waitGone(QStringLiteral("eventFormDialog")));

        // A weekly event on the same day, the rule set in the recurrence picker.
        QVERIFY(journey.click(QStringLiteral("calendarAddButton")));
        QVERIFY(journey.waitFind(QStringLiteral("eventFormDialog")));
        QVERIFY(journey.typeInto(QStringLiteral("eventTitleField"), weekly));
        QVERIFY(journey.click(QStringLiteral("eventRepeatRow")));
        QVERIFY(journey.waitFind(QStringLiteral("recurrencePickerDialog")));
        QVERIFY(journey.click(QStringLiteral("recurrenceSwitch")));
        QVERIFY(journey.click(QStringLiteral("recurrenceKind_weekly")));
        journey.screenshot(QStringLiteral("recurrence"));
        QVERIFY(journey.click(QStringLiteral("recurrenceSet")));
        QVERIFY(journey.waitFind(QStringLiteral("eventFormDialog")));
        QVERIFY(journey.click(QStringLiteral("eventFormSave")));
        QVERIFY(journey.waitStored(QStringLiteral("select r.recurrence_type from public.event_recurrences r join public.events e"
                                                  " on e.id = r.event_id where e.title = '%1'").arg(weekly),
                                   QStringLiteral("weekly")));
        QVERIFY(journey.waitGone(QStringLiteral("eventFormDialog")));
        journey.screenshot(QStringLiteral("created"));

        // A later occurrence, opened from its day and renamed.
        QVERIFY(selectDay(journey, day.addDays(7)));
        QVERIFY(openFromDayList(journey, weekly));
        QVERIFY(journey.click(QStringLiteral("eventDetailEdit")));
        QVERIFY(journey.waitFind(QStringLiteral("eventFormDialog")));
        QVERIFY(journey.waitUntil([&] { return journey.textOf(QStringLiteral("eventTitleField")) == weekly; },
                                  QStringLiteral("the event in the edit form")));
        QVERIFY(journey.typeInto(QStringLiteral("eventTitleField"), renamed));
        QVERIFY(journey.click(QStringLiteral("eventFormSave")));
        QVERIFY(journey.waitStored(live(renamed), QStringLiteral("1")));
        QVERIFY(journey.waitGone(QStringLiteral("eventFormDialog")));

        // The single event: the bin, then Delete in the confirmation.
        QVERIFY(selectDay(journey, day));
        QVERIFY(openFromDayList(journey, single));
        QVERIFY(journey.click(QStringLiteral("eventDetailDelete")));
        QVERIFY(journey.waitFind(QStringLiteral("todoConfirmDialog")));
        journey.screenshot(QStringLiteral("delete-question"));
        QVERIFY(journey.click(QStringLiteral("todoConfirmAccept")));
        QVERIFY(journey.waitStored(live(single), QStringLiteral("0")));
        QVERIFY(journey.waitGone(QStringLiteral("eventDetailDialog")));

        // The weekly event from its third week on: this and the following occurrences go.
        QVERIFY(selectDay(journey, day.addDays(14)));
        QVERIFY(openFromDayList(journey, renamed));
        QVERIFY(journey.click(QStringLiteral("eventDetailDelete")));
        QVERIFY(journey.waitFind(QStringLiteral("recurringDeleteDialog")));
        journey.screenshot(QStringLiteral("series-delete-choices"));
        QVERIFY(journey.click(QStringLiteral("deleteThisAndFuture")));
        QVERIFY(journey.waitStored(QStringLiteral("select (r.recurrence_end_date at time zone 'Asia/Tokyo')::date < '%2'"
                                                  " from public.event_recurrences r join public.events e on e.id = r.event_id"
                                                  " where e.title = '%1' and e.deleted_at is null")
                                       .arg(renamed, day.addDays(14).toString(Qt::ISODate)),
                                   QStringLiteral("t")));
        QVERIFY(journey.waitGone(QStringLiteral("eventDetailDialog")));
        QVERIFY(journey.waitUntil([&] { return journey.find(renamed) == nullptr; },
                                  QStringLiteral("the occurrence to leave the day's list")));
        journey.screenshot(QStringLiteral("deleted"));
    }
};

QTEST_MAIN(CalendarJourney)
#include "calendar_journey.moc"
