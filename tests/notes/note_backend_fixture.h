#pragma once

// The note tests that run against the stand-in: the todo tests' signed-in client and preferences,
// plus SQL helpers that put the demo household's notes into a known state.

#include "../todos/todo_backend_fixture.h"

#include <QFile>

namespace kivelo::test {

// Demo rows of the note seed the tests name.
inline const QString kRecipesFolder = QStringLiteral("81000000-0000-4000-8000-000000000001");
inline const QString kTravelFolder = QStringLiteral("81000000-0000-4000-8000-000000000002");
inline const QString kGardenFolder = QStringLiteral("81000000-0000-4000-8000-000000000011");
inline const QString kCurryNote = QStringLiteral("82000000-0000-4000-8000-000000000001");
inline const QString kBobsPrivateNote = QStringLiteral("82000000-0000-4000-8000-000000000005");
inline const QString kGreenNote = QStringLiteral("82000000-0000-4000-8000-000000000011");

class NoteBackendFixture : public TodoBackendFixture {
public:
    using TodoBackendFixture::TodoBackendFixture;

    // Puts the demo notes back as the seed file has them.
    void restoreNotes() {
        sql(QStringLiteral("delete from public.notes where group_id in ('%1', '%2');"
                           "delete from public.note_folders where group_id in ('%1', '%2');"
                           "delete from public.app_images where id::text like '86000000-%';")
                .arg(kSatoFamily, kGreenHouse));
        runSeedFile(QStringLiteral("980_seed_notes.sql"));
    }

    // Replaces the Sato family's notes by `count` notes "Paged n" by Alice, newest first by n,
    // every third one in the Recipes folder.
    void fillSatoNotes(int count) {
        restoreNotes();
        sql(QStringLiteral("delete from public.notes where group_id = '%1';"
                           "insert into public.notes (id, title, content, folder_id, group_id, created_user_id, "
                           "updated_at) select gen_random_uuid(), 'Paged ' || n, '[{\"insert\":\"body ' || n || "
                           "'\\n\"}]', case when n % 3 = 0 then '%3'::uuid end, '%1', '%2', "
                           "now() - n * interval '1 minute' from generate_series(1, %4) n;")
                .arg(kSatoFamily, kAlice, kRecipesFolder)
                .arg(count));
    }
};

} // namespace kivelo::test
