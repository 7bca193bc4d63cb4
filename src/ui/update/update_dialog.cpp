#include "ui/update/update_dialog.h"

#include "ui/update/dialog_barrier.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

UpdateDialog::UpdateDialog(const QString& title, const QString& message, const QString& versionLine,
                           QWidget* parent)
    : QDialog(parent)
    , _title(new QLabel(title, this))
    , _message(new QLabel(message, this))
    , _versionLine(new QLabel(versionLine, this))
    , _actions(new QHBoxLayout)
{
    setModal(true);
    setWindowTitle(title);
    setMinimumWidth(360);

    for (QLabel* label : {_title, _message, _versionLine}) {
        // The version comes from the backend: always plain text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    _title->setObjectName(QStringLiteral("title"));
    _message->setObjectName(QStringLiteral("message"));
    _versionLine->setObjectName(QStringLiteral("versionLine"));

    QFont titleFont = _title->font();
    titleFont.setPixelSize(22);
    _title->setFont(titleFont);
    QFont versionFont = _versionLine->font();
    versionFont.setBold(true);
    _versionLine->setFont(versionFont);
    QPalette versionPalette = _versionLine->palette();
    versionPalette.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
    _versionLine->setPalette(versionPalette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addWidget(_title);
    layout->addSpacing(16);
    layout->addWidget(_message);
    layout->addSpacing(16);
    layout->addWidget(_versionLine);
    layout->addSpacing(24);
    _actions->setSpacing(8);
    _actions->addStretch(1);
    layout->addLayout(_actions);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
}

QString UpdateDialog::title() const
{
    return _title->text();
}

QString UpdateDialog::message() const
{
    return _message->text();
}

QString UpdateDialog::versionLine() const
{
    return _versionLine->text();
}

void UpdateDialog::reject()
{
    if (_dismissible)
        QDialog::reject();
}

void UpdateDialog::showOver(QWidget* window)
{
    auto* barrier = new DialogBarrier(window);
    barrier->show();
    connect(this, &QDialog::finished, barrier, &QObject::deleteLater);
    connect(this, &QObject::destroyed, barrier, &QObject::deleteLater);
    if (_dismissible) {
        // Left non-modal so the barrier sees the click outside; it blocks the screen meanwhile.
        setModal(false);
        connect(barrier, &DialogBarrier::clicked, this, &UpdateDialog::reject);
        show();
    } else {
        open();
    }
    raise();
    activateWindow();
}

QPushButton* UpdateDialog::addFilledButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    const QPalette p = palette();
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                                         " padding: 10px 24px; font-weight: 600; }"
                                         "QPushButton:hover { background: %3; }")
                              .arg(p.color(QPalette::Highlight).name(QColor::HexArgb),
                                   p.color(QPalette::HighlightedText).name(QColor::HexArgb),
                                   p.color(QPalette::Highlight).lighter(115).name(QColor::HexArgb)));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    _actions->addWidget(button);
    return button;
}

QPushButton* UpdateDialog::addTextButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 10px 16px; font-weight: 600; }")
                              .arg(palette().color(QPalette::Highlight).name(QColor::HexArgb)));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    _actions->addWidget(button);
    return button;
}

}  // namespace kivelo
