#pragma once

#include "model/core/media/app_image.h"

#include <QWidget>

#include <functional>

namespace kivelo {

class NetworkImage;

// A square picture of a mood with rounded corners: a stored picture (fetched through a freshly
// signed URL, cached by its image id) or a local file picked in the form. With `onRemove` it
// carries a small remove button in its top corner; with `onOpen` a click opens it.
class MoodPictureTile : public QWidget {
    Q_OBJECT

public:
    MoodPictureTile(const AppImage &image, int size, QWidget *parent = nullptr);
    MoodPictureTile(const QString &localFile, int size, QWidget *parent = nullptr);

    void setOnRemove(std::function<void()> onRemove);
    void setOnOpen(std::function<void()> onOpen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setUp(int size);

    NetworkImage *_image = nullptr;
    QPixmap _local;
    bool _localFailed = false;
    std::function<void()> _onOpen;
};

// The picture whole, fitted into a dark full-window viewer; the wheel zooms it between half and
// four times, a drag pans it.
void showMoodPictureViewer(const AppImage &image, QWidget *parent);

} // namespace kivelo
