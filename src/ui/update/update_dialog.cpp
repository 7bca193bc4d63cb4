/*
 * Lays out the title, message, version line and action row that the update dialogs fill in.
 * Derived constructors pass the texts, then append buttons, which line up at the right in the
 * order they are added. Extra content goes between the version line and the actions. Colours come
 * from the application palette through ThemeBinding callbacks, and reject() obeys the dismissible
 * flag.
 */
#include "ui/update/update_dialog.h"

#include "design_system/theme_binding.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

UpdateDialog::UpdateDialog(const QString& title, const QString& message, const QString& versionLine,
                           QWidget* parent)
    : DialogFrame(400, parent)
    , _title(new QLabel(title, this))
    , _message(new QLabel(message, this))
    , _versionLine(new QLabel(versionLine, this))
    , _actions(new QHBoxLayout)
{
    setWindowTitle(title);

    for (QLabel* label : {_title, _message, _versionLine}) {
        // The version comes from the backend: always plain text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    _title->setObjectName(QStringLiteral("title"));
    _message->setObjectName(QStringLiteral("message"));
    _versionLine->setObjectName(QStringLiteral("versionLine"));
    // An empty version line is hidden rather than left as a blank row; the fixed spacing around it
    // stays.
    _versionLine->setVisible(!versionLine.isEmpty());

    QFont titleFont = _title->font();
    titleFont.setPixelSize(22);
    _title->setFont(titleFont);
    QFont versionFont = _versionLine->font();
    versionFont.setBold(true);
    _versionLine->setFont(versionFont);
    // The palette is read inside the callback, so each run uses the colours current at that
    // moment.
    ThemeBinding::bind(_versionLine, [label = _versionLine] {
        QPalette versionPalette = label->palette();
        versionPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
        label->setPalette(versionPalette);
    });

    QVBoxLayout* layout = cardLayout();
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(_title);
    layout->addSpacing(16);
    layout->addWidget(_message);
    layout->addSpacing(16);
    layout->addWidget(_versionLine);
    layout->addSpacing(24);
    _actions->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes the later buttons to the
    // right edge.
    _actions->addStretch(1);
    layout->addLayout(_actions);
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

void UpdateDialog::setMessage(const QString& message)
{
    _message->setText(message);
}

// Counts from the end, since the 24 px space and the action row are the last two items. With just
// the constructor's seven items in the card the index is 5, right after the version line; a second
// widget gets 6 and lands below the first.
void UpdateDialog::addContent(QWidget* widget)
{
    QVBoxLayout* layout = cardLayout();
    // Before the space above the actions and the actions themselves.
    layout->insertWidget(layout->count() - 2, widget);
}

// QDialog routes Escape here, so ignoring the call keeps the dialog open. This class does not
// override accept(), so the flag does not hold it back here.
void UpdateDialog::reject()
{
    if (isDismissible())
        QDialog::reject();
}

QPushButton* UpdateDialog::addFilledButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    ThemeBinding::bind(button, [button] {
        const QPalette p = QApplication::palette();
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 20px;"
                           " padding: 10px 24px; font-weight: 600; }"
                           "QPushButton:hover { background: %3; }")
                .arg(p.color(QPalette::Highlight).name(QColor::HexArgb),
                     p.color(QPalette::HighlightedText).name(QColor::HexArgb),
                     p.color(QPalette::Highlight).lighter(115).name(QColor::HexArgb)));
    });
    button->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, so without this Enter could press one
    // unintentionally.
    button->setAutoDefault(false);
    _actions->addWidget(button);
    return button;
}

QPushButton* UpdateDialog::addTextButton(const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setFlat(true);
    ThemeBinding::bind(button, [button] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; border: none; padding: 10px 16px; font-weight: 600; }")
                .arg(QApplication::palette().color(QPalette::Highlight).name(QColor::HexArgb)));
    });
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    _actions->addWidget(button);
    return button;
}

}  // namespace kivelo
