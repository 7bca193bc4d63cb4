/*
 * Shows a fixed error icon above a message, with equal stretches keeping the pair vertically
 * centred. The constructor builds both children, then applyColors() colours them, at once and
 * again whenever the theme reports a change.
 */
#include "ui/components/error_view.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon_view.h"
#include "design_system/paragraph_text.h"

#include <QVBoxLayout>

namespace kivelo {

ErrorView::ErrorView(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorView"));
    _icon = new MaterialIconView(QStringLiteral("error_outline"), 48, QColor(), this);
    _icon->setObjectName(QStringLiteral("errorViewIcon"));
    _message = new ParagraphText(message, 14, QFont::Normal, 1.5, Qt::AlignHCenter, this);
    _message->setObjectName(QStringLiteral("errorViewMessage"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(_message);
    layout->addStretch(1);

    // Must follow the creation of both children, which applyColors() dereferences unchecked.
    // Having this view as the receiver ends the connection when the view is destroyed.
    applyColors();
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, &ErrorView::applyColors);
}

QString ErrorView::message() const
{
    return _message->text();
}

void ErrorView::applyColors()
{
    const AppColors colors = AppTheme::colors();
    _icon->setColor(colors.red());
    _message->setColor(colors.secondaryLabel());
}

}  // namespace kivelo
