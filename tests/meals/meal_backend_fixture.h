#pragma once

// Shared set-up of the meal tests that run against the stand-in: a backend client signed in as a
// demo account (made the process-wide client), the account's household and member saved in
// temporary preferences, a data source whose media worker is the stand-in's, and the seed's ids.

#include "common/signed_in_backend.h"
#include "common/demo_ids.h"
#include "data/meal_data_source.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace kivelo::test::meals {

// The seed's labels and recipes (devbackend/sql/978_seed_meals.sql).
inline const QString kMainDish = QStringLiteral("78100000-0000-4000-8000-000000000001");
inline const QString kSoup = QStringLiteral("78100000-0000-4000-8000-000000000003");
inline const QString kJapanese = QStringLiteral("78200000-0000-4000-8000-000000000001");
inline const QString kTeriyaki = QStringLiteral("78300000-0000-4000-8000-000000000001");
inline const QString kGreenCurry = QStringLiteral("78300000-0000-4000-8000-000000000101");
inline constexpr int kSeedRecipes = 20;

class MealBackendFixture : public SignedInBackend {
public:
    using SignedInBackend::SignedInBackend;

    void signInAlice() { signIn(QStringLiteral("alice@kivelo.test"), demo::kSato, demo::kAliceInSato); }

    // The media worker client pointed at the stand-in.
    std::shared_ptr<R2StorageService> worker() const {
        auto r2 = std::make_shared<R2StorageService>(client.get());
        const QString base = backend->env().mediaWorkerUrl;
        r2->setBaseUrlSource([base] { return base; });
        return r2;
    }

    std::shared_ptr<MealDataSource> dataSource() const {
        auto r2 = worker();
        return std::make_shared<MealDataSource>(PreferencesService{}, std::make_shared<MediaUrlService>(r2, client.get()),
                                                r2, client.get());
    }

    void control(const QByteArray &method, const QString &path, const QJsonObject &body = {}) {
        backend->send(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // Puts the demo meals back as the seed has them.
    void restoreSeed() {
        sql(QStringLiteral("delete from public.meal_plans; delete from public.recipe_images; "
                           "delete from public.recipes; delete from public.recipe_roles; "
                           "delete from public.recipe_cuisines; "
                           "delete from storage.objects where service = 'media' and bucket_id = 'recipes' "
                           "and name like '10000000-0000-4000-8000-000000000001/78300000-%';"
                           "delete from public.app_images where id::text like '78600000-%';"));
        runSeedFile(QStringLiteral("978_seed_meals.sql"));
    }

    // A small picture file; `decodable` false writes bytes Qt cannot read (as a HEIC file is).
    static QString writePicture(const QTemporaryDir &folder, const QString &name, QColor color, bool decodable = true) {
        const QString path = folder.filePath(name);
        if (decodable) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(color);
            image.save(path, "PNG");
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray("\0\0\0\x18" "ftypheic", 12) + QByteArray(500, '\x42'));
        }
        return path;
    }
};

} // namespace kivelo::test::meals
