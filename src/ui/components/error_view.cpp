#include "ui/components/error_view.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon_view.h"
#include "design_system/paragraph_text.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translations.h"
#include "ui/components/ui_kit.h"

#include <QPushButton>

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

    applyColors();
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, &ErrorView::applyColors);
}

QString ErrorView::message() const
{
    return _message->text();
}

void ErrorView::setRetry(std::function<void()> retry)
{
    _retry = std::move(retry);
    if (_retryButton)
        return;
    _retryButton = UiKit::textButton(QStringLiteral("refresh"), QString(), AppColorSlot::blue, this);
    _retryButton->setObjectName(QStringLiteral("errorViewRetry"));
    _retryButton->setAutoDefault(false);
    TextBinding::bind(_retryButton, [button = _retryButton] { button->setText(t().common().retry()); });
    connect(_retryButton, &QPushButton::clicked, this, [this] {
        if (_retry)
            _retry();
    });
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Under the message, above the closing stretch.
    column->insertSpacing(column->count() - 1, 12);
    column->insertWidget(column->count() - 1, _retryButton, 0, Qt::AlignHCenter);
}

void ErrorView::applyColors()
{
    const AppColors colors = AppTheme::colors();
    _icon->setColor(colors.red());
    _message->setColor(colors.secondaryLabel());
}

}  // namespace kivelo
