/*
 * Shows a user's avatar as a round picture, a loading ring or a coloured first letter. A custom
 * picture needs a signed URL, which fetchCustomUrl() gets from the server; a preset one brings its
 * own. Whatever changes the user, the size or the URL ends in refresh(), which gives the child
 * NetworkImage its source or hides it, and then in updateSpinner(), which runs the animation and
 * tells listeners. The child paints itself while visible and paintEvent() covers the rest, while
 * paintInto() draws the same look with another painter.
 */
#include "ui/components/avatar_image.h"

#include "design_system/drawn_text.h"
#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "foundation/core/exception.h"
#include "foundation/core/json_reader.h"
#include "supabase/supabase_client.h"
#include "widgets/network_image.h"
#include "widgets/network_image_cache.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <array>
#include <cmath>

namespace kivelo {

namespace {

// letterColor() indexes this by hash, so a changed order or length gives existing names other
// colours.
constexpr std::array<QRgb, 10> kLetterColors = {0xFF8BC34A, 0xFF43A047, 0xFF00AAD6, 0xFF90A4AE, 0xFFE53935,
                                                0xFFFF8A65, 0xFFF06292, 0xFFFFD54F, 0xFFB39DDB, 0xFF5C6BC0};

// A LIKE pattern that matches `text` literally.
QString likeLiteral(QString text) {
    // Backslashes go first, otherwise those added for % and _ would be doubled. The text a_b%
    // becomes a\_b\%.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

QColor themeColor(AppColorSlot slot) {
    // Without a theme of its own the light palette stands in, which AppTheme already gives.
    return AppTheme::colors().color(slot);
}

} // namespace

AvatarImage::AvatarImage(std::optional<User> user, qreal size, QWidget* parent, SupabaseClient* client,
                         NetworkImageCache* cache)
    : QWidget(parent), _user(std::move(user)), _size(size), _client(client),
      _picture(new NetworkImage(this, cache)), _spin(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(qCeil(_size), qCeil(_size));
    _picture->setCircular(true);
    _picture->setGeometry(rect());
    _picture->setDecodeBox(QSize(qCeil(_size), qCeil(_size)));
    // While the child is visible paintEvent() draws nothing, so waiting and failed downloads get
    // their ring or letter through this painter.
    _picture->setPlaceholderPainter([this](QPainter& painter, const QRect& r, NetworkImage::State state) {
        if (state == NetworkImage::State::loading) {
            paintLoading(painter, QRectF(r));
        } else {
            paintLetter(painter, QRectF(r));
        }
    });
    connect(_picture, &NetworkImage::stateChanged, this, [this] { updateSpinner(); });
    _spin->setStartValue(0.0);
    _spin->setEndValue(360.0);
    _spin->setDuration(1000);
    // -1 loops until stop(); with 0 to 360 in 1000 ms the ring turns once a second.
    _spin->setLoopCount(-1);
    connect(_spin, &QVariantAnimation::valueChanged, this, [this] {
        // Either widget may be the one drawing the ring, so both are repainted.
        update();
        _picture->update();
    });
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        update();
        _picture->update();
    });
    // Last, since it ends in refresh(), which needs _picture and _spin set up.
    loadCustomAvatarUrlIfNeeded();
}

AvatarImage::~AvatarImage() = default;

QSize AvatarImage::sizeHint() const { return QSize(qCeil(_size), qCeil(_size)); }

void AvatarImage::setUser(std::optional<User> user) {
    const auto oldId = _user ? _user->customAvatarImageId() : std::nullopt;
    _user = std::move(user);
    const auto newId = _user ? _user->customAvatarImageId() : std::nullopt;
    // A signed URL is fetched again here only for another image id; a changed name or preset
    // picture just needs a refresh.
    if (oldId != newId) {
        loadCustomAvatarUrlIfNeeded();
    } else {
        refresh();
    }
}

void AvatarImage::setAvatarSize(qreal size) {
    _size = size;
    setFixedSize(qCeil(_size), qCeil(_size));
    _picture->setDecodeBox(this->size());
    refresh();
}

bool AvatarImage::usesCustomPicture() const { return _user && _user->hasCustomAvatar(); }

std::optional<QString> AvatarImage::pictureUrl() const {
    if (usesCustomPicture()) {
        return _customAvatarUrl;
    }
    if (_user && _user->avatar()) {
        return _user->avatar()->url();
    }
    return std::nullopt;
}

AvatarImage::Shown AvatarImage::shown() const {
    // While the URL is being fetched the child has no source for it yet, so its state isn't asked.
    if (usesCustomPicture() && _isLoading) {
        return Shown::loading;
    }
    const auto url = pictureUrl();
    if (!url || url->isEmpty()) {
        return Shown::letter;
    }
    switch (_picture->state()) {
    case NetworkImage::State::loaded:
        return Shown::picture;
    case NetworkImage::State::loading:
        return Shown::loading;
    default:
        return Shown::letter;
    }
}

void AvatarImage::loadCustomAvatarUrlIfNeeded() {
    // Raised on each call, also when no fetch follows, so that a fetch still running for an
    // earlier user finds its number outdated and drops its result.
    const int generation = ++_generation;
    if (!usesCustomPicture()) {
        _customAvatarUrl.reset();
        _isLoading = false;
        refresh();
        return;
    }
    _isLoading = true;
    ++_fetchCount;
    refresh();
    SupabaseClient* client = _client != nullptr ? _client : SupabaseClient::instance();
    // The task isn't awaited: QCoro starts it at once and it runs on after the returned object is
    // gone. It takes the ids by value and this widget as a QPointer, since both the user and the
    // widget may be gone when it resumes. The dereference relies on hasCustomAvatar() implying an
    // image id.
    fetchCustomUrl(QPointer<AvatarImage>(this), client, *_user->customAvatarImageId(), _user->id(), generation);
}

QCoro::Task<> AvatarImage::fetchCustomUrl(QPointer<AvatarImage> self, SupabaseClient* client, QString imageId,
                                          QString memberId, int generation) {
    std::optional<QString> url;
    try {
        url = co_await getCustomAvatarUrl(client, imageId, memberId);
    } catch (...) {
        // Any failure draws the letter; nothing is shown or logged.
    }
    // Gone from the screen, or overtaken by a fetch for a newer picture: the result goes nowhere.
    if (self.isNull() || generation != self->_generation) {
        co_return;
    }
    // After a failure this is empty, which makes refresh() hide the child and the letter appear.
    self->_customAvatarUrl = url;
    self->_isLoading = false;
    self->refresh();
}

QCoro::Task<QString> AvatarImage::getCustomAvatarUrl(SupabaseClient* client, QString imageId, QString memberId) {
    if (client == nullptr || !client->auth().currentSession()) {
        throw Exception(QStringLiteral("Not authenticated"));
    }
    const auto member = co_await client->from(QStringLiteral("users"))
                            .select(QStringLiteral("group_id"))
                            .eq(QStringLiteral("id"), memberId)
                            .maybeSingle();
    const auto groupId = member ? JsonReader(*member).stringOrNull(QStringLiteral("group_id")) : std::nullopt;
    if (!groupId) {
        throw Exception(QStringLiteral("Group not found"));
    }
    // Limits the match to files in this member's own avatar folder. Group g1 and member m_2 give
    // g1/avatars/m\_2/%, where just the last % is a wildcard.
    const QString pattern = likeLiteral(*groupId) + QStringLiteral("/avatars/") + likeLiteral(memberId) +
                            QStringLiteral("/%");
    const auto image = co_await client->from(QStringLiteral("app_images"))
                           .select(QStringLiteral("file_path"))
                           .eq(QStringLiteral("id"), imageId)
                           .eq(QStringLiteral("group_id"), *groupId)
                           .like(QStringLiteral("file_path"), pattern)
                           .maybeSingle();
    const auto path = image ? JsonReader(*image).stringOrNull(QStringLiteral("file_path")) : std::nullopt;
    if (!path) {
        throw Exception(QStringLiteral("Avatar image not found"));
    }
    const QUrl url =
        co_await client->storage().from(QStringLiteral("app_images")).createSignedUrl(*path, kCustomUrlSeconds);
    // Kept fully encoded because refresh() parses the text into a QUrl again, and decoded
    // characters could change the signed address.
    co_return url.toString(QUrl::FullyEncoded);
}

void AvatarImage::refresh() {
    const auto url = pictureUrl();
    const bool showPicture = !(usesCustomPicture() && _isLoading) && url && !url->isEmpty();
    if (showPicture) {
        // The picture's id is the cache key: a re-signed URL of the same picture hits the cache.
        const QString key = usesCustomPicture() ? QStringLiteral("avatar:") + *_user->customAvatarImageId()
                                                : QStringLiteral("preset:") + *url;
        _picture->setGeometry(rect());
        _picture->setSource(key, QUrl(*url));
        _picture->show();
    } else {
        _picture->clear();
        _picture->hide();
    }
    updateSpinner();
    update();
}

void AvatarImage::updateSpinner() {
    if (shown() == Shown::loading) {
        if (_spin->state() != QAbstractAnimation::Running) {
            _spin->start();
        }
    } else {
        _spin->stop();
    }
    update();
    emit appearanceChanged();
}

void AvatarImage::paintInto(QPainter& painter, const QRectF& rect) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    switch (shown()) {
    case Shown::picture: {
        const QImage& image = _picture->image();
        // Scaled to cover the circle, centred, cropped.
        const QSizeF cover = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        // Half of the overhang falls on each side: a 200 x 100 image in a 40 px circle covers 80 x
        // 40 and starts 20 px left of it.
        const QRectF target(rect.center().x() - cover.width() / 2, rect.center().y() - cover.height() / 2,
                            cover.width(), cover.height());
        QPainterPath circle;
        circle.addEllipse(rect);
        // Intersecting keeps a clip the caller has already set; the restore() below undoes this
        // one.
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.drawImage(target, image);
        break;
    }
    case Shown::loading:
        paintLoading(painter, rect);
        break;
    case Shown::letter:
        paintLetter(painter, rect);
        break;
    }
    painter.restore();
}

void AvatarImage::resizeEvent(QResizeEvent*) { _picture->setGeometry(rect()); }

void AvatarImage::paintEvent(QPaintEvent*) {
    // The visible child fills the whole widget and paints in its place.
    if (_picture->isVisible()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, _size, _size);
    if (usesCustomPicture() && _isLoading) {
        paintLoading(painter, area);
    } else {
        paintLetter(painter, area);
    }
}

void AvatarImage::paintLetter(QPainter& painter, const QRectF& rect) const {
    const QString name = _user ? _user->name().value_or(QString()) : QString();
    painter.setPen(Qt::NoPen);
    painter.setBrush(letterColor(name));
    painter.drawEllipse(rect);
    QFont font = painter.font();
    // At least 1, as QFont rejects a pixel size of 0; a 40 px circle gets a 16 px letter.
    font.setPixelSize(qMax(1, qRound(rect.width() * 0.4)));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    DrawnText::draw(painter, QRectF(rect), Qt::AlignCenter, letterOf(name));
}

void AvatarImage::paintLoading(QPainter& painter, const QRectF& rect) const {
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColor(AppColorSlot::secondaryBackground));
    painter.drawEllipse(rect);
    const qreal side = rect.width() * 0.4;
    const QRectF spinner(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    QPen pen(themeColor(AppColorSlot::tertiaryLabel), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus turns the
    // ring clockwise: 90 degrees give -1440. The span of 270 * 16 leaves a quarter open.
    const int start = -qRound(_spin->currentValue().toDouble() * 16);
    painter.drawArc(spinner.adjusted(1, 1, -1, -1), start, 270 * 16);
}

QString AvatarImage::letterOf(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("?");
    }
    // The first character, a surrogate pair kept whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

// Mixes the UTF-16 units one by one; quint32 wraps on overflow by definition. The result lies
// between 1 and 2^30 - 1, and an empty name gives 1, hence the second letter colour. It depends on
// nothing but the name, so a name keeps the same colour from run to run.
quint32 AvatarImage::nameHash(const QString& name) {
    quint32 h = 0;
    for (const QChar c : name) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= (1u << 30) - 1;
    return h == 0 ? 1 : h;
}

QColor AvatarImage::letterColor(const QString& name) {
    return QColor::fromRgba(kLetterColors[nameHash(name) % kLetterColors.size()]);
}

} // namespace kivelo
