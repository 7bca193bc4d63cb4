/*
 * Builds a fixed, vertically centred column of icon, title and message, and paints the background
 * behind it. The texts are settled in the constructor and the class has no setter for them, so a
 * new message needs a new screen. The two text getters read back from the labels what is
 * displayed.
 */
#include "app/maintenance_mode_screen.h"

#include "design_system/material_icon_view.h"
#include "i18n/locale_settings.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace kivelo {

// A message that is absent or empty falls back to the translated standard text, so the label is
// not left blank.
MaintenanceModeScreen::MaintenanceModeScreen(std::optional<QString> message, QWidget* parent)
    : QWidget(parent)
    , _title(new QLabel(t().update().maintenanceTitle(), this))
    , _message(new QLabel(message && !message->isEmpty() ? *message : t().update().maintenanceMessage(), this))
{
    setObjectName(QStringLiteral("MaintenanceModeScreen"));
    // The icon and message colours are taken from this copy once, while paintEvent reads its
    // colour at every paint.
    const QPalette p = palette();

    auto* icon = new MaterialIconView(QStringLiteral("construction"), 64, p.color(QPalette::Highlight), this);

    QFont titleFont = _title->font();
    titleFont.setPixelSize(28);
    titleFont.setWeight(QFont::Bold);
    _title->setFont(titleFont);
    _title->setTextFormat(Qt::PlainText);
    _title->setAlignment(Qt::AlignCenter);

    // The operators' message is shown as written, never as markup.
    QFont messageFont = _message->font();
    messageFont.setPixelSize(16);
    _message->setFont(messageFont);
    _message->setTextFormat(Qt::PlainText);
    _message->setWordWrap(true);
    _message->setAlignment(Qt::AlignCenter);
    QPalette messagePalette = _message->palette();
    messagePalette.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    _message->setPalette(messagePalette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(_title);
    layout->addSpacing(16);
    layout->addWidget(_message);
    layout->addStretch(1);
}

QString MaintenanceModeScreen::titleText() const
{
    return _title->text();
}

QString MaintenanceModeScreen::messageText() const
{
    return _message->text();
}

void MaintenanceModeScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::AlternateBase));
}

}  // namespace kivelo
