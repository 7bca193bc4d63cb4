/*
 * Draws the current group in a box centred in a wider fixed-size widget and runs a callback on a
 * left click. setGroup() stores the group, derives a key for its picture and, when that key
 * changes, drops the old pixmap and asks the shared image cache for the new one. The image comes
 * back from the request itself or later through the cache's signal, and both paths end in
 * _picture. Painting looks at _picture first, so the letter or icon stands in for as long as no
 * image has come.
 */
#include "ui/layout/sidebar_group_avatar.h"
#include "widgets/plain_tool_tip.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "ui/layout/hover_builder.h"

#include "widgets/network_image_cache.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace kivelo {

namespace {

constexpr int kRadius = 8;
constexpr int kPictureRadius = 6;
constexpr int kBorder = 2;

}  // namespace

SidebarGroupAvatar::SidebarGroupAvatar(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), _onTap(std::move(onTap)) {
  setObjectName(QStringLiteral("groupAvatar"));
  setFixedSize(72, kSize);
  setCursor(Qt::PointingHandCursor);
  _hover = new HoverBuilder(
      this, [](bool hovered) { return withAlpha(AppTheme::colors().tertiary(), hovered ? 0.2 : 0.1); });
  setGroup(std::nullopt);
  // The binding reads _group each time it runs, so the tool tip names the group held then, not the
  // one at construction.
  TextBinding::bind(this, [this] { setToolTip(plainToolTip(_group ? _group->name() : t().auth().selectGroup())); });
}

void SidebarGroupAvatar::setGroup(const std::optional<Group>& group) {
  _group = group;
  setToolTip(plainToolTip(group ? group->name() : t().auth().selectGroup()));
  const QString url = group ? group->avatarUrl().value_or(QString()) : QString();
  // Cached by a stable key: the own picture's URL is signed anew every time.
  QString key;
  if (!url.isEmpty()) {
    // The custom picture is keyed by its image id, so a newly signed URL for the same image gives
    // the same key and neither clears nor reloads the pixmap. Other pictures are keyed by their
    // URL.
    key = group->hasCustomAvatar() && group->avatarUrl() == group->customAvatarUrl()
              ? QStringLiteral("group:") + *group->customAvatarImageId()
              : QStringLiteral("preset:") + url;
  }
  if (key != _pictureKey) {
    // Set before loadPicture(), which requests under _pictureKey. Clearing the pixmap keeps the
    // previous group's picture from showing while the new one loads.
    _pictureKey = key;
    _picture = QPixmap();
    if (!key.isEmpty()) loadPicture(url);
  }
  update();
}

QString SidebarGroupAvatar::fallbackLetter() const {
  if (!_group || _group->name().isEmpty()) return {};
  return QString(_group->name().at(0)).toUpper();
}

void SidebarGroupAvatar::loadPicture(const QString& url) {
  // The shared cache: one download per picture, the disk cache, and only URLs that may be fetched.
  NetworkImageCache& cache = NetworkImageCache::instance();
  // Connected once, on the first load; a connection per load would handle each image several
  // times.
  if (!_listening) {
    _listening = true;
    connect(&cache, &NetworkImageCache::imageReady, this, [this](const QString& key, const QImage& image) {
      // The signal carries images for other keys too, including one requested for a group that has
      // since been replaced.
      if (key != _pictureKey) return;
      _picture = QPixmap::fromImage(image);
      update();
    });
  }
  const QImage image = cache.request(_pictureKey, QUrl(url));
  if (!image.isNull()) _picture = QPixmap::fromImage(image);  // a failure leaves the fallback
}

void SidebarGroupAvatar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppColors colors = AppTheme::colors();
  QRectF box(0, 0, kSize, kSize);
  box.moveCenter(QRectF(rect()).center());

  painter.setPen(Qt::NoPen);
  painter.setBrush(_hover->fill());
  painter.drawRoundedRect(box, kRadius, kRadius);
  if (_hover->hovered()) {
    painter.setPen(QPen(withAlpha(colors.tertiary(), 0.4), kBorder));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the outline, so the rectangle is inset by half its 2 px width, 1 px a
    // side, to keep the ring inside the box.
    painter.drawRoundedRect(box.adjusted(kBorder / 2.0, kBorder / 2.0, -kBorder / 2.0, -kBorder / 2.0),
                            kRadius, kRadius);
  }

  if (!_picture.isNull()) {
    QPainterPath clip;
    clip.addRoundedRect(box, kPictureRadius, kPictureRadius);
    painter.setClipPath(clip);
    // Cover the box: scale to fill, crop the overflow around the centre.
    const QSizeF scaled = QSizeF(_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 200 x 100 picture scales to 80 x 40; centred on the 40 px box, it loses 20 px to the clip
    // on the left and on the right.
    QRectF target(QPointF(), scaled);
    target.moveCenter(box.center());
    painter.drawPixmap(target, _picture, QRectF(_picture.rect()));
    return;
  }
  const QString letter = fallbackLetter();
  if (!letter.isEmpty()) {
    QFont font = this->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(colors.secondary());
    painter.drawText(box, Qt::AlignCenter, letter);
  } else {
    QRectF icon(0, 0, 20, 20);
    icon.moveCenter(box.center());
    MaterialIcon::paint(painter, icon, QStringLiteral("groups"), colors.secondary());
  }
}

void SidebarGroupAvatar::mouseReleaseEvent(QMouseEvent* event) {
  // The 40 px box answers clicks, not the margins beside it.
  QRectF box(0, 0, kSize, kSize);
  // In the 72 px widget the box spans x from 16 to 56. The position is tested at release, so
  // dragging out of the box before letting go cancels the click.
  box.moveCenter(QRectF(rect()).center());
  if (event->button() == Qt::LeftButton && box.contains(event->position()) && _onTap) _onTap();
}

}  // namespace kivelo
