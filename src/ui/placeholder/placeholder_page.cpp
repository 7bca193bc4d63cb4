/*
 * Lays out a title and an initially empty column for subclass controls, and fills the background
 * from the current theme.
 */
#include "ui/placeholder/placeholder_page.h"

#include "design_system/app_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

PlaceholderPage::PlaceholderPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(title, this))
    , _content(new QVBoxLayout)
{
    // Plain text keeps a title containing markup characters from being rendered as rich text.
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);
    QFont font = _title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::DemiBold);
    _title->setFont(font);
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below keep the title and the subclass controls vertically centred
    // together.
    layout->addStretch(1);
    layout->addWidget(_title);
    layout->addSpacing(16);
    _content->setAlignment(Qt::AlignHCenter);
    layout->addLayout(_content);
    layout->addStretch(1);
    // Colours are read while painting, so a theme change needs only a repaint.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, qOverload<>(&QWidget::update));
}

QString PlaceholderPage::title() const
{
    return _title->text();
}

void PlaceholderPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::colors().color(AppColorSlot::secondaryBackground));
}

}  // namespace kivelo
