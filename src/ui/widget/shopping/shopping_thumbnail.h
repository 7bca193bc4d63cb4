#pragma once

#include "model/core/media/shopping_list_item_image.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace kivelo {

class NetworkImage;
class ProgressRing;

// One picture of a shopping item as a square tile, scaled to cover. A picture without a stored
// file shows an image icon; while its URL is signed a small ring; when signing or loading fails a
// broken-image icon. Every setImage() signs a fresh URL; the fetched bytes are cached by the
// picture's id.
class ShoppingThumbnail : public QWidget {
    Q_OBJECT

public:
    enum class Shown { noPicture, signing, picture, failed };
    using Signer = std::function<QCoro::Task<QString>(QString filePath)>;

    ShoppingThumbnail(int size, Signer signer, QWidget *parent = nullptr);

    void setImage(const ShoppingListItemImage &image);
    // A file on this machine (a picture not uploaded yet).
    void setLocalFile(const QString &path);
    Shown shown() const;
    // The cache key of a stored picture.
    static QString cacheKey(const QString &imageId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    static QCoro::Task<void> sign(ShoppingThumbnail *self, QString filePath, quint64 generation);
    void showFailed();

    int _size;
    Signer _signer;
    NetworkImage *_image;
    ProgressRing *_ring;
    Shown _shown = Shown::noPicture;
    QPixmap _local;
    quint64 _generation = 0;
    QString _pendingKey;
};

} // namespace kivelo
