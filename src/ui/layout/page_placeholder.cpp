/*
 * Fills its area with the theme's secondary background and centres the page's sidebar label on it.
 */
#include "ui/layout/page_placeholder.h"

#include "design_system/app_theme.h"
#include "ui/layout/sidebar.h"

#include <QPainter>

namespace kivelo {

PagePlaceholder::PagePlaceholder(DesktopPage page, QWidget* parent) : QWidget(parent), _page(page) {
  setObjectName(QStringLiteral("page_") + desktopPageName(page));
  // The colours are read afresh on each paint, so a repaint is all that a theme change needs here.
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

void PagePlaceholder::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const AppColors colors = AppTheme::colors();
  painter.fillRect(rect(), colors.secondaryBackground());
  QFont font = this->font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  painter.setFont(font);
  painter.setPen(colors.secondaryLabel());
  painter.drawText(rect(), Qt::AlignCenter, DesktopSidebar::pageLabel(_page));
}

}  // namespace kivelo
