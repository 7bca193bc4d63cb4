#pragma once

// Shared set-up of the shopping tests that run against the stand-in: a backend client signed in as
// a demo account (the process-wide client), the preferences in a temporary file with the account's
// group and member saved, the seed's shopping ids, and SQL helpers to put the demo list back.

#include "common/signed_in_backend.h"
#include "common/demo_ids.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace kivelo::test::shopping {

inline const QString &kSato = demo::kSato;
inline const QString &kGreen = demo::kGreen;
inline const QString &kAlice = demo::kAliceInSato;
inline const QString &kBob = demo::kBobInSato;
inline const QString &kCarol = demo::kCarolInGreen;

// The seed's categories (positions 0 to 4) and a few of its items.
inline const QString kVegetables = QStringLiteral("74100000-0000-4000-8000-000000000001");
inline const QString kDairy = QStringLiteral("74100000-0000-4000-8000-000000000002");
inline const QString kMeat = QStringLiteral("74100000-0000-4000-8000-000000000003");
inline const QString kBakery = QStringLiteral("74100000-0000-4000-8000-000000000004");
inline const QString kHousehold = QStringLiteral("74100000-0000-4000-8000-000000000005");
inline const QString kGarden = QStringLiteral("74100000-0000-4000-8000-000000000011");
inline const QString kCarrots = QStringLiteral("74200000-0000-4000-8000-000000000001");      // 2 pictures
inline const QString kTomatoes = QStringLiteral("74200000-0000-4000-8000-000000000004");     // 1 picture
inline const QString kSpinach = QStringLiteral("74200000-0000-4000-8000-000000000003");      // completed
inline const QString kToiletPaper = QStringLiteral("74200000-0000-4000-8000-000000000023");  // stock link
inline const QString kSencha = QStringLiteral("74200000-0000-4000-8000-000000000030");       // no category, done
inline const QString kSeeds = QStringLiteral("74200000-0000-4000-8000-000000000031");        // Green house
inline const QString kStock = QStringLiteral("74300000-0000-4000-8000-000000000001");
inline constexpr int kSeededPictures = 6;

class ShoppingFixture : public SignedInBackend {
public:
    using SignedInBackend::SignedInBackend;

    // The demo list as the seed file has it (other tests and the screenshots rely on it).
    void restoreSeed() {
        sql(QStringLiteral("delete from public.shopping_list_todo_items where group_id in ('%1', '%2');"
                           "delete from public.shopping_list_todo_categories where group_id in ('%1', '%2');"
                           "delete from public.shopping_list_notifications where group_id in ('%1', '%2');"
                           "delete from public.inventory_items where group_id in ('%1', '%2');"
                           "delete from public.app_images where id::text like '74400000-%%';")
                .arg(kSato, kGreen));
        runSeedFile(QStringLiteral("974_seed_shopping.sql"));
    }

    // Stores a small coloured square under each seeded picture's path, so the thumbnails draw.
    void storeSeedPictures() {
        static const QColor colours[] = {QColor(0xE5, 0x73, 0x73), QColor(0x81, 0xC7, 0x84), QColor(0x64, 0xB5, 0xF6),
                                         QColor(0xFF, 0xB7, 0x4D), QColor(0xBA, 0x68, 0xC8), QColor(0x4D, 0xB6, 0xAC)};
        for (int i = 1; i <= kSeededPictures; ++i) {
            const QString path = kSato + QStringLiteral("/74400000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
            const auto reply = backend->service("POST", QStringLiteral("/storage/v1/object/app_images/") + path,
                                                png(colours[i - 1]),
                                                {{"Content-Type", "image/png"}, {"x-upsert", "true"}});
            if (reply.status != 200) qFatal("storing a picture failed: %d %s", reply.status, reply.body.constData());
        }
    }

    static QByteArray png(const QColor &colour) {
        QImage image(96, 96, QImage::Format_ARGB32);
        image.fill(colour);
        QPainter p(&image);
        p.setBrush(colour.darker(140));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(24, 24, 48, 48));
        p.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

};

} // namespace kivelo::test::shopping
