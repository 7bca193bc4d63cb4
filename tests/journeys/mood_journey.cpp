// Mood: record today's mood with a diary line and a photo, then open it from the member calendar:
// the detail shows the line and the photo, and the stand-in holds one mood with one picture. A
// text file named like a photo is refused with its name and never stored.

#include "journeys/journey.h"

#include "common/optional_rpc_path.h"

#include "ui/page/desktop_mood_page.h"
#include "ui/widget/mood/mood_calendar_data_source.h"
#include "ui/widget/mood/mood_calendar_view.h"
#include "ui/widget/mood/mood_emoji_selector.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "widgets/calendar/calendar_controller.h"
#include "widgets/calendar/calendar_view.h"
#include "widgets/calendar/calendar_view_source.h"
#include "widgets/snack_bar.h"

#include <QFile>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <algorithm>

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
        QVERIFY(moodLaidOut(journey, page, id));
        QVERIFY(journey.click(calendar, calendar->appointmentRect(id).center()));
        QVERIFY(journey.waitFind(u"moodDetailDialog"_s));
        QCOMPARE(journey.textOf(u"moodDetailDiary"_s), diary);
        QVERIFY(journey.waitFind(u"moodDetailPicture"_s));
        journey.screenshot(u"detail"_s);
        QVERIFY(journey.click(u"moodDetailClose"_s));
        QVERIFY(journey.waitUntil([&] { return journey.find(u"moodDetailDialog"_s) == nullptr; },
                                  u"the detail closes"_s));
    }

    // An edit that swaps the mood's picture for a new one, failing at its last step (the old
    // picture's link cannot be removed; on this backend the steps are separate requests): the new
    // picture is stored with the mood already, and the form shows it as stored. Saving again
    // removes the old picture and shows the new one once, uploaded once.
    void editWithPictureFailingPartWayThenSavedAgain_data() { Journey::addVariantRows(); }
    void editWithPictureFailingPartWayThenSavedAgain() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString mood = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString old = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString untrigger = u"drop trigger if exists journey_refuse_unlink on public.daily_mood_images;"
                                  "drop function if exists public.journey_refuse_unlink();"_s;
        journey.atEnd(untrigger + cleanUp(journey));
        journey.sql(u"insert into public.app_images (id, group_id, file_path, size, type, uploaded_at, "
                    "uploaded_by_user_id, mime_type) values ('%1', '%2', '%2/mood/%1.png', 64, 'png', %6, '%3', "
                    "'image/png');"
                    "insert into public.daily_moods (id, user_id, group_id, mood_type, diary_text, recorded_at) "
                    "values ('%4', '%3', '%2', 1, '%5', %6);"
                    "insert into public.daily_mood_images (daily_mood_id, image_id, display_order) values ('%4', '%1', 0);"_s
                        .arg(old, demo::kSato, demo::kAliceInSato, mood, journey.prefix() + u"windy"_s, Journey::nowSql()));
        journey.sql(u"create function public.journey_refuse_unlink() returns trigger language plpgsql as "
                    "$$ begin raise exception 'refused'; end $$;"
                    "create trigger journey_refuse_unlink before delete on public.daily_mood_images for each row "
                    "when (old.daily_mood_id = '%1') execute function public.journey_refuse_unlink();"_s
                        .arg(mood));
        const QString photo = photoFile(u"new.png"_s, QColor(0xff, 0xa0, 0x40));
        MoodFormDialog::setFilePicker([photo](QWidget *) { return QStringList{photo}; });
        const auto restore = qScopeGuard([] { MoodFormDialog::setFilePicker({}); });
        const QString links = u"select coalesce(string_agg(case when image_id = '%1' then 'old' else 'new' end, ',' "
                              "order by image_id = '%1' desc), '') from public.daily_mood_images where daily_mood_id = '%2'"_s
                                  .arg(old, mood);
        const QString others = u"select count(*) from public.app_images where id <> '%1'"_s.arg(old);
        const int before = journey.sql(others).toInt();

        QVERIFY(journey.openPage(DesktopPage::mood));
        QVERIFY(openMoodForm(journey, mood));
        QVERIFY(journey.click(u"moodPictureRemove"_s));
        QVERIFY(journey.click(u"moodFormAddPhoto"_s));
        QPointer<MoodFormDialog> form = journey.find<MoodFormDialog>(u"moodFormDialog"_s);
        QVERIFY(form);
        QVERIFY(journey.waitUntil([&] { return form && form->newPictureFiles() == QStringList{photo}; },
                                  u"the new photo in the form"_s));
        QVERIFY(journey.click(u"moodFormSubmit"_s));
        QVERIFY(journey.waitUntil([&] { return form && !form->isSaving() && errorShown(journey); }, u"the failed save is reported"_s, 15000));
        // Without the server function the new picture is stored with the mood already: the form
        // shows it as stored, not as a file to send. With it the edit failed whole.
        const bool parts = backendLacksOptionalFunctions();
        QCOMPARE(journey.sql(links), parts ? u"old,new"_s : u"old"_s);
        QCOMPARE(form->newPictureFiles(), parts ? QStringList() : QStringList{photo});
        QCOMPARE(form->existingPictures().size(), parts ? 2 : 1);
        journey.screenshot(u"edit-failed-part-way"_s);
        journey.sql(untrigger);

        QVERIFY(journey.click(u"moodFormSubmit"_s));
        QVERIFY(journey.waitGone(u"moodFormDialog"_s, 15000));
        QVERIFY(journey.waitStored(links, u"new"_s));
        QCOMPARE(journey.sql(others).toInt(), before + 1);
    }

    // A new mood whose picture cannot be linked, nor the half-saved mood removed again: the mood
    // stands without its picture. Saving again completes that mood instead of adding a second.
    void newMoodFailingPartWayThenSavedAgain_data() { Journey::addVariantRows(); }
    void newMoodFailingPartWayThenSavedAgain() {
        Journey journey(Journey::variantRow());
        QVERIFY2(journey.start(), qPrintable(journey.backendError()));
        const QString diary = journey.prefix() + u"new shoes"_s;
        const QString untrigger = u"drop trigger if exists journey_refuse_link on public.daily_mood_images;"
                                  "drop trigger if exists journey_refuse_mood_delete on public.daily_moods;"
                                  "drop function if exists public.journey_refuse_mood_write();"_s;
        journey.atEnd(untrigger + cleanUp(journey));
        journey.sql(u"create function public.journey_refuse_mood_write() returns trigger language plpgsql as $$ begin "
                    "if tg_table_name = 'daily_moods' or exists (select 1 from public.daily_moods m "
                    "where m.id = new.daily_mood_id and m.diary_text = '%1') then raise exception 'refused'; end if; "
                    "return new; end $$;"
                    "create trigger journey_refuse_link before insert on public.daily_mood_images for each row "
                    "execute function public.journey_refuse_mood_write();"
                    "create trigger journey_refuse_mood_delete before delete on public.daily_moods for each row "
                    "when (old.diary_text = '%1') execute function public.journey_refuse_mood_write();"_s
                        .arg(diary));
        const QString photo = photoFile(u"shoes.png"_s, QColor(0x60, 0x40, 0xc0));
        MoodFormDialog::setFilePicker([photo](QWidget *) { return QStringList{photo}; });
        const auto restore = qScopeGuard([] { MoodFormDialog::setFilePicker({}); });
        const QString stored = u"select count(distinct m.id) || '/' || count(i.image_id) from public.daily_moods m "
                               "left join public.daily_mood_images i on i.daily_mood_id = m.id where m.diary_text = '%1'"_s
                                   .arg(diary);

        QVERIFY(journey.openPage(DesktopPage::mood));
        QVERIFY(journey.click(u"moodRecordButton"_s));
        auto *selector = qobject_cast<MoodEmojiSelector *>(journey.waitFind(u"moodFormSelector"_s));
        QVERIFY(selector);
        QVERIFY(journey.click(selector, selector->itemRect(2).center()));
        QVERIFY(journey.typeInto(u"moodFormDiary"_s, diary));
        QVERIFY(journey.click(u"moodFormAddPhoto"_s));
        QPointer<MoodFormDialog> form = journey.find<MoodFormDialog>(u"moodFormDialog"_s);
        QVERIFY(form);
        QVERIFY(journey.click(u"moodFormSubmit"_s));
        QVERIFY(journey.waitUntil([&] { return form && !form->isSaving() && errorShown(journey); }, u"the failed save is reported"_s, 15000));
        QCOMPARE(journey.sql(stored), backendLacksOptionalFunctions() ? u"1/0"_s : u"0/0"_s);
        journey.sql(untrigger);

        QVERIFY(journey.click(u"moodFormSubmit"_s));
        QVERIFY(journey.waitGone(u"moodFormDialog"_s, 15000));
        QVERIFY(journey.waitStored(stored, u"1/1"_s));
        journey.screenshot(u"new-saved-again"_s);
    }

private:
    QString photoFile(const QString &name, const QColor &colour) {
        const QString path = _files.filePath(name);
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path);
        return path;
    }

    static QString cleanUp(Journey &journey) {
        return u"delete from public.app_images where id in (select image_id from public.daily_mood_images i "
               "join public.daily_moods m on m.id = i.daily_mood_id where m.diary_text like '%1%%');"
               "delete from public.daily_moods where diary_text like '%1%%';"_s.arg(journey.prefix());
    }

    static bool errorShown(Journey &journey) {
        for (SnackBar *bar : journey.window()->findChildren<SnackBar *>()) {
            if (bar->isVisible() && bar->text().contains(u"refused"_s)) return true; // the backend's reason
        }
        return false;
    }

    // Opens the mood's edit form from the member calendar: its detail, then the edit button.
    // The mood in the member calendar as it stays: the members' rows there (their list shown
    // beside it) and the month's moods laid out. A block aimed at before the rows come moves away
    // from under the pointer.
    // The mood is in the timeline and in view: the month opens on its first days, so a mood of a
    // later day (today from the 20th or so, at the journey's width) is scrolled to sideways, as a
    // member turns the wheel with Shift held.
    static bool moodLaidOut(Journey &journey, DesktopMoodPage *page, const QString &id) {
        CalendarView *calendar = page->timeline()->calendar();
        const bool loaded = journey.waitUntil(
            [&] {
                const QList<QWidget *> members = page->findChildren<QWidget *>(QRegularExpression(u"^moodMember_"_s));
                const QList<DailyMood> &moods = page->timeline()->source()->moods();
                return !members.isEmpty() && !calendar->isLoading() &&
                       std::any_of(moods.begin(), moods.end(), [&](const DailyMood &m) { return m.id() == id; });
            },
            u"the mood is in the calendar"_s, 15000);
        if (!loaded) return false;
        for (int notch = 0; notch < 100 && calendar->appointmentRect(id).isEmpty(); ++notch) {
            journey.turnWheel(calendar, -120, Qt::ShiftModifier);
        }
        return journey.waitUntil([&] { return !calendar->appointmentRect(id).isEmpty(); },
                                 u"the mood shows in the calendar"_s, 5000);
    }

    static bool openMoodForm(Journey &journey, const QString &id) {
        auto *page = qobject_cast<DesktopMoodPage *>(journey.currentPage());
        if (!page) return false;
        CalendarView *calendar = page->timeline()->calendar();
        if (!moodLaidOut(journey, page, id)) return false;
        return journey.click(calendar, calendar->appointmentRect(id).center()) &&
               journey.waitFind(u"moodDetailDialog"_s) && journey.waitFind(u"moodDetailEdit"_s) &&
               journey.click(u"moodDetailEdit"_s) &&
               journey.waitFind(u"moodFormDialog"_s) && journey.waitFind(u"moodPictureRemove"_s);
    }
};

QTEST_MAIN(MoodJourney)
#include "mood_journey.moc"
