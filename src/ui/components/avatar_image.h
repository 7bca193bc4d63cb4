#pragma once

#include "model/core/account/user.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QVariantAnimation;

namespace kivelo {

class NetworkImage;
class NetworkImageCache;
class SupabaseClient;

// The round picture of a group member: their own uploaded picture (fetched through a signed URL
// by the avatar itself), else the preset avatar's picture, else — and whenever a picture cannot
// be had — a coloured disc with the first letter of the name.
class AvatarImage : public QWidget {
    Q_OBJECT

public:
    // How long the signed URL of an own picture is asked to stay valid, in seconds (six days).
    static constexpr qint64 kCustomUrlSeconds = 518400;

    enum class Shown { loading, letter, picture };

    AvatarImage(std::optional<User> user, qreal size, QWidget* parent = nullptr, SupabaseClient* client = nullptr,
                NetworkImageCache* cache = nullptr);
    ~AvatarImage() override;

    // New inputs: the own picture is fetched again only when the picture id changed; any other
    // change of the member just redraws.
    void setUser(std::optional<User> user);
    void setAvatarSize(qreal size);

    const std::optional<User>& user() const { return _user; }
    // What is on screen now (a picture still downloading counts as loading; one that failed as a letter).
    Shown shown() const;
    const std::optional<QString>& customAvatarUrl() const { return _customAvatarUrl; }
    bool isLoading() const { return _isLoading; }
    // How many own-picture URL fetches this avatar started.
    int fetchCount() const { return _fetchCount; }

    QSize sizeHint() const override;

    // Draws what the avatar shows now into `rect` of another painter, for rows that paint
    // themselves: the avatar itself may stay hidden and only fetches. appearanceChanged() says when
    // to draw again.
    void paintInto(QPainter& painter, const QRectF& rect) const;

    // The letter disc's letter and colour for a name (empty: "?" on the second colour).
    static QString letterOf(const QString& name);
    static QColor letterColor(const QString& name);
    // The name's 30-bit text hash that picks the colour (never 0).
    static quint32 nameHash(const QString& name);

    // The signed URL of a member's own picture, which must lie in the member's own folder of the
    // group's storage. Fails with "Not authenticated", "Group not found" or "Avatar image not found".
    static QCoro::Task<QString> getCustomAvatarUrl(SupabaseClient* client, QString imageId, QString memberId);

signals:
    // What the avatar shows changed (the picture arrived or failed, another member or size).
    void appearanceChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool usesCustomPicture() const;
    std::optional<QString> pictureUrl() const;
    void loadCustomAvatarUrlIfNeeded();
    static QCoro::Task<> fetchCustomUrl(QPointer<AvatarImage> self, SupabaseClient* client, QString imageId,
                                        QString memberId, int generation);
    void refresh();
    void paintLetter(QPainter& painter, const QRectF& rect) const;
    void paintLoading(QPainter& painter, const QRectF& rect) const;
    void updateSpinner();

    std::optional<User> _user;
    qreal _size;
    SupabaseClient* _client;
    NetworkImage* _picture;
    QVariantAnimation* _spin;
    std::optional<QString> _customAvatarUrl;
    bool _isLoading = false;
    int _generation = 0;
    int _fetchCount = 0;
};

}  // namespace kivelo
