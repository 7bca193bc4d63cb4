#pragma once

#include "model/core/media/app_image.h"
#include "widgets/dialog_frame.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>

namespace kivelo {

class ImageDataSource;
class NetworkImage;

// A receipt of an expense, 100 x 100 with rounded corners: its picture from a freshly signed
// address (cached by the picture's id), grey while that loads and with an error mark when it fails.
class ReceiptThumbnail : public QWidget {
    Q_OBJECT

public:
    ReceiptThumbnail(AppImage image, std::shared_ptr<ImageDataSource> images, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    NetworkImage *_picture;
};

// The receipts of an expense on a dark backdrop nearly as large as the window, one at a time,
// fitted whole and centred; a sideways drag or swipe (and the arrow keys) turns one page, the mouse
// wheel zooms and dragging pans a zoomed picture. A counter "n / total" shows with more than one
// picture.
class ReceiptViewerDialog : public DialogFrame {
    Q_OBJECT

public:
    ReceiptViewerDialog(QList<AppImage> images, int index, std::shared_ptr<ImageDataSource> source,
                        QWidget *parent);

    int currentIndex() const { return _index; }
    QString counterText() const;
    void showPage(int index);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Page;
    QList<AppImage> _images;
    std::shared_ptr<ImageDataSource> _source;
    int _index = 0;
    Page *_page = nullptr;
    QWidget *_counter = nullptr;
};

} // namespace kivelo
