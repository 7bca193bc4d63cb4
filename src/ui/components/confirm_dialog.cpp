/*
 * Asks a yes/no question and turns the way it closes into an awaitable bool. ask() opens the
 * dialog and hands it to answer(), which suspends until finished arrives, schedules the deletion
 * and compares the result with Accepted. inQuestion() needs no dialog.
 */
#include "ui/components/confirm_dialog.h"

#include "i18n/locale_settings.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

ConfirmDialog::ConfirmDialog(const QString &title, const QString &message, const QString &confirmLabel,
                             QWidget *parent)
    : DialogFrame(420, parent) {
    setObjectName(u"todoConfirmDialog"_s);
    setWindowTitle(title);

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *titleLabel = UiKit::label(title, 17, QFont::Bold, AppColorSlot::label, this);
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel);
    auto *messageLabel = UiKit::label(message, 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
    messageLabel->setObjectName(u"todoConfirmMessage"_s);
    messageLabel->setWordWrap(true);
    layout->addWidget(messageLabel);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, this);
    _cancel->setObjectName(u"todoConfirmCancel"_s);
    _confirm = UiKit::textButton(QString(), confirmLabel, AppColorSlot::red, this);
    _confirm->setObjectName(u"todoConfirmAccept"_s);
    buttons->addWidget(_cancel);
    buttons->addWidget(_confirm);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// maxChars counts UTF-16 units and the ellipsis comes on top. With maxChars 5, "ab  cdefg" is cut
// to "ab  cd", collapses to "ab cd" and, the input being longer than 5, returns "ab cd…".
QString ConfirmDialog::inQuestion(const QString &userText, qsizetype maxChars) {
    QString line = userText.left(maxChars + 1).simplified();
    if (userText.size() > maxChars || line.size() > maxChars) {
        line.truncate(maxChars);
        // Never split a surrogate pair at the cut.
        if (!line.isEmpty() && line.back().isHighSurrogate()) line.chop(1);
        // The cut can fall just after a blank; trimming keeps the ellipsis against the word.
        line = line.trimmed() + QChar(0x2026);
    }
    return line;
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget *parent, QString title, QString message, QString confirmLabel) {
    // Made here, awaited in a coroutine that takes only a pointer: the compiler destroys a
    // coroutine argument made inside a co_await expression twice.
    auto *dialog = new ConfirmDialog(title, message, confirmLabel, parent);
    // open() returns at once and answer() runs straight to its co_await, so it is listening before
    // a click can be delivered.
    dialog->open();
    return answer(dialog);
}

QCoro::Task<bool> ConfirmDialog::answer(ConfirmDialog *opened) {
    QPointer<ConfirmDialog> dialog(opened);
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog may have been destroyed while this waited. deleteLater() leaves deletion to the
    // event loop, as finished may still be emitting.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace kivelo
