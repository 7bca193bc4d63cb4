// Mood: record today's mood with a diary line and a photo, then open it from the member calendar:
// the detail shows the line and the photo, and the stand-in holds one mood with one picture. A
// text file named like a photo is refused with its name and never stored.

#include "journeys/journey.h"

#include "ui/page/desktop_mood_page.h"
#include "ui/widget/mood/mood_calendar_view.h"
#include "ui/widget/mood/mood_emoji_selector.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/snack_bar.h"

#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

class MoodJourney : public QObject {
    Q_OBJECT

    QTemporaryDir _files;

private slots:
    void recordWithPhotoAndOpenFromCalendar_data() { Journey::addVariantRows(); }
    void recordWithPhotoAndOpenFromCalendar() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString diary = journey.prefix() + u"sunny walk"_s;
        journey.atEnd(u"delete from public.app_images where id in (select image_id from public.daily_mood_images i "
                      "join public.daily_moods m on m.id = i.daily_mood_id where m.diary_text like '%1%%');"
                      "delete from public.daily_moods where diary_text like '%1%%';"_s.arg(journey.prefix()));
        const QString photo = _files.filePath(u"walk.png"_s);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x4d, 0xb6, 0xac));
        QVERIFY(image.save(photo));
        const QString letter = _files.filePath(u"letter.jpg"_s);
        QFile text(letter);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Dear all, this is no photo.");
        text.close();
        // The system's file dialog picks these two.
        MoodFormDialog::setFilePicker([photo, letter](QWidget *) { return QStringList{letter, photo}; });
        const auto restore = qScopeGuard([] { MoodFormDialog::setFilePicker({}); });
        const QString pictures = journey.sql(u"select count(*) from public.app_images"_s);

        QVERIFY(journey.openPage(DesktopPage::mood));
        QVERIFY(journey.click(u"moodRecordButton"_s));
        auto *selector = qobject_cast<MoodEmojiSelector *>(journey.waitFind(u"moodFormSelector"_s));
        QVERIFY(selector);
        QVERIFY(journey.click(selector, selector->itemRect(1).center()));
        QVERIFY(journey.typeInto(u"moodFormDiary"_s, diary));
        QVERIFY(journey.click(u"moodFormAddPhoto"_s));
        // The message names the refused file (in any language).
        QVERIFY(journey.waitUntil([&] {
            for (SnackBar *bar : journey.window()->findChildren<SnackBar *>()) {
                if (bar->isVisible() && bar->text().contains(u"letter.jpg: Not a picture"_s)) return true;
            }
            return false;
        }, u"the refused file is named"_s));
        auto *form = journey.find<MoodFormDialog>(u"moodFormDialog"_s);
        QVERIFY(form);
        QCOMPARE(form->newPictureFiles(), QStringList{photo});
        journey.screenshot(u"form"_s);
        QVERIFY(journey.click(u"moodFormSubmit"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"moodFormDialog"_s) == nullptr; },
                                  u"the form closes after the save"_s, 15000));
        QVERIFY(journey.waitStored(u"select m.mood_type || '/' || count(i.image_id) from public.daily_moods m left join "
                                   "public.daily_mood_images i on i.daily_mood_id = m.id where m.diary_text = '%1' "
                                   "group by m.mood_type"_s.arg(diary),
                                   u"1/1"_s));
        QCOMPARE(journey.sql(u"select count(*) from public.app_images"_s).toInt(), pictures.toInt() + 1);
        const QString id = journey.sql(u"select id from public.daily_moods where diary_text = '%1'"_s.arg(diary));

        // In the member calendar, on today in alice's row: a click opens the detail.
        auto *page = qobject_cast<DesktopMoodPage *>(journey.currentPage());
        QVERIFY(page);
        CalendarView *calendar = page->timeline()->calendar();
        QVERIFY(journey.waitUntil([&] { return !calendar->appointmentRect(id).isEmpty(); },
                                  u"the mood shows in the calendar"_s, 15000));
        QVERIFY(journey.click(calendar, calendar->appointmentRect(id).center()));
        QVERIFY(journey.waitFind(u"moodDetailDialog"_s));
        QCOMPARE(journey.textOf(u"moodDetailDiary"_s), diary);
        QVERIFY(journey.waitFind(u"moodDetailPicture"_s));
        journey.screenshot(u"detail"_s);
        QVERIFY(journey.click(u"moodDetailClose"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"moodDetailDialog"_s) == nullptr; },
                                  u"the detail closes"_s));
    }
};

QTEST_MAIN(MoodJourney)
#include "mood_journey.moc"
