#pragma once

#include "foundation/core/ordered_json_object.h"
#include "model/core/media/app_image.h"

#include <QJsonObject>
#include <QString>

namespace kivelo {

// One picture of a note: a `note_images` row with its stored picture embedded as "app_image".
class NoteImages {
public:
    struct Fields {
        AppImage appImage = AppImage(AppImage::Fields{});

        bool operator==(const Fields &) const = default;
    };

    explicit NoteImages(Fields fields);
    explicit NoteImages(AppImage appImage);

    // Other keys of the row (note_id, image_id, …) are ignored; "app_image" is required.
    static NoteImages fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const NoteImages &other) const;
    NoteImages copyWith(AppImage appImage) const { return NoteImages(std::move(appImage)); }

    const Fields &fields() const { return _f; }
    const AppImage &appImage() const { return _f.appImage; }

private:
    Fields _f;
};

size_t qHash(const NoteImages &image, size_t seed = 0);

} // namespace kivelo
