#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace kivelo {

// A square (or, with a radius of half the size, round) picture loaded from a URL and cropped to
// fill it. While it loads, without a URL and when loading fails, the fallback shows instead: the
// fill colour with a letter or an icon. Pictures are kept for the run by their address without
// the query, since signed URLs change every time they are made. A picture larger than the image
// cache's cap is cut off while it arrives and the fallback stays: any member can store a file, and
// it must not fill another member's memory.
class NetworkAvatarView : public QWidget {
    Q_OBJECT

public:
    NetworkAvatarView(int size, qreal cornerRadius, QWidget* parent = nullptr);

    void setUrl(const std::optional<QString>& url);
    void setFill(const QColor& fill);
    void setFallbackLetter(const QString& letter, const QColor& color, qreal pixelSize);
    // An icon of the Material font; with `hideOnFailure` a picture that fails to load leaves the
    // fill alone.
    void setFallbackIcon(const QString& icon, int pixelSize, const QColor& color, bool hideOnFailure = false);

    bool showsPicture() const { return !_image.isNull(); }
    QString fallbackLetter() const { return _letter; }

    // The upper-case first character of `name`, or "?" for an empty name.
    static QString initialOf(const QString& name);

    // The largest picture downloaded, for every view (the image cache's cap unless changed).
    static qint64 maxPictureBytes();
    static void setMaxPictureBytes(qint64 bytes);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load(const QString& url);

    qreal _radius;
    QColor _fill;
    QString _letter;
    QColor _letterColor;
    qreal _letterSize = 14;
    QString _icon;
    int _iconSize = 0;
    QColor _iconColor;
    bool _hideIconOnFailure = false;
    bool _failed = false;
    QString _url;
    QImage _image;
};

}  // namespace kivelo
