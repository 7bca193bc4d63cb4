#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace kivelo {

// One picture of the meal screens, scaled to cover its box and clipped to rounded corners: a
// stored picture from its (signed) URL through the shared image cache, keyed so that a new
// signature never downloads it again, or a file chosen on this computer. While a stored picture
// loads the box shows the light fill (with a ring when asked); a picture that cannot be loaded or
// decoded (a HEIC file on a system without that decoder) shows the failure icon instead.
class MealPicture : public QWidget {
    Q_OBJECT

public:
    enum class State { empty, loading, loaded, failed };

    explicit MealPicture(QWidget *parent = nullptr);

    void setUrl(const QString &url);
    void setFile(const QString &path);
    void clear();
    void setCornerRadius(int radius);
    void setFailureIcon(const QString &name, int size);
    void setShowsSpinner(bool spinner);
    // A frame drawn over the picture (none when invalid).
    void setFrameColor(const QColor &color);

    State state() const { return _state; }
    QString url() const { return _url; }
    QString file() const { return _file; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Picture area (the whole widget here); subclasses draw over it.
    virtual void paintOverlay(QPainter &) {}

private:
    QString _url;
    QString _key;
    QString _file;
    QImage _image;
    State _state = State::empty;
    int _radius = 8;
    QString _failureIcon = QStringLiteral("broken_image");
    int _failureIconSize = 32;
    bool _spinner = true;
    QColor _frame;
};

} // namespace kivelo
