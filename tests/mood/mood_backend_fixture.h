#pragma once

// The mood tests against the stand-in: the signed-in client, the demo ids they name and SQL
// helpers that put the demo household's moods back as the seed has them.

#include "common/demo_ids.h"
#include "common/signed_in_backend.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

namespace kivelo::test {

inline const QString &kSatoFamily = demo::kSato;
inline const QString &kAlice = demo::kAliceInSato;
inline const QString &kBob = demo::kBobInSato;
inline const QString &kHana = demo::kHanaInSato;
// Seeded moods: Bob's private one of two days ago, Alice's of three days ago with two pictures,
// Hana's of yesterday (bookmarked by Alice).
inline const QString kBobPrivateMood = QStringLiteral("84100000-0000-4000-8000-000000002002");
inline const QString kAliceMoodWithPictures = QStringLiteral("84100000-0000-4000-8000-000000001003");
inline const QString kHanaYesterday = QStringLiteral("84100000-0000-4000-8000-000000003001");

class MoodBackendFixture : public SignedInBackend {
public:
    using SignedInBackend::SignedInBackend;

    void signInAsAlice() { signIn(QStringLiteral("alice@kivelo.test"), kSatoFamily, kAlice); }
    void signInAsBob() { signIn(QStringLiteral("bob@kivelo.test"), kSatoFamily, kBob); }

    // Puts the demo moods back as the seed file has them (other tests and the screenshots rely on
    // them); pictures uploaded by a test go too.
    void restoreSeed() {
        sql(QStringLiteral("delete from public.app_images where id::text like '84800000-%' or id in ("
                           "select l.image_id from public.daily_mood_images l join public.daily_moods m "
                           "on m.id = l.daily_mood_id where m.group_id = '%1');"
                           "delete from public.daily_moods where group_id = '%1';")
                .arg(kSatoFamily));
        runSeedFile(QStringLiteral("984_seed_mood.sql"));
    }

    QString count(const QString &query) { return sql(QStringLiteral("select count(*) from ") + query).trimmed(); }

    // A small picture file that uploads as image/png.
    static QString pictureFile(QTemporaryDir &dir, const QString &name, QColor colour) {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(name);
        image.save(path, "PNG");
        return path;
    }
};

} // namespace kivelo::test
