/*
 * Shows the updater's dialogs over the window supplied by a callback and reports the user's
 * choices back. offerUpdate() returns a task that completes when the offer dialog is answered or
 * destroyed. For a download, downloadStarted() opens a progress dialog that downloadProgress() and
 * updateFailed() then reach through a QPointer; its cancel button sets a flag, which the updater
 * reads with downloadCancelled().
 */
#include "ui/update/update_prompt_dialogs.h"

#include "i18n/locale_settings.h"

#include <QProgressBar>
#include <QPushButton>


namespace kivelo {

UpdateOfferDialog::UpdateOfferDialog(const QString& version, QWidget* parent)
    : UpdateDialog(t().update().recommended(), t().update().recommendedUpdateMessage(),
                   t().update().latestVersion(version), parent)
{
    setObjectName(QStringLiteral("UpdateOfferDialog"));
    _laterButton = addTextButton(t().update().later());
    _updateButton = addFilledButton(t().common().update());
    connect(_laterButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(_updateButton, &QPushButton::clicked, this, &QDialog::accept);
}

UpdateProgressDialog::UpdateProgressDialog(const QString& version, std::function<void()> onCancel, QWidget* parent)
    : UpdateDialog(t().update().recommended(), t().common().loading(),
                   version.isEmpty() ? QString() : t().update().latestVersion(version), parent)
    , _progress(new QProgressBar(this))
    , _onCancel(std::move(onCancel))
{
    setObjectName(QStringLiteral("UpdateProgressDialog"));
    // Escape and a click outside would leave a download running unseen: the button decides.
    setDismissible(false);
    _progress->setObjectName(QStringLiteral("updateProgress"));
    _progress->setRange(0, 0);  // busy until the first bytes arrive
    addContent(_progress);
    _button = addTextButton(t().common().cancel());
    // The dialog is not dismissible while downloading, so the flag must be set before reject(),
    // which would otherwise be ignored. After a failure the same button only closes.
    connect(_button, &QPushButton::clicked, this, [this] {
        if (!_failed && _onCancel)
            _onCancel();
        setDismissible(true);
        reject();
    });
}

// An unknown total leaves the bar as it is. Otherwise it counts thousandths: 512 of 2048 bytes
// gives 250, and a received count above the total is clamped to 1000.
void UpdateProgressDialog::setProgress(qint64 received, qint64 total)
{
    if (total <= 0)
        return;
    _progress->setRange(0, 1000);
    _progress->setValue(int(std::clamp<qint64>(received, 0, total) * 1000 / total));
}

void UpdateProgressDialog::showFailure(const QString& message)
{
    _failed = true;
    setMessage(t().album().updateFailed(message));
    _progress->hide();
    _button->setText(t().common().close());
    setDismissible(true);
}

UpdatePromptDialogs::UpdatePromptDialogs(WindowOf window, MayEndClient mayEndClient)
    : _window(std::move(window))
    , _mayEndClient(std::move(mayEndClient))
{
}

QCoro::Task<bool> UpdatePromptDialogs::offerUpdate(QString version)
{
    QWidget* over = _window ? _window() : nullptr;
    // Without a window the offer is declined at once. The lambda captures nothing, so its
    // coroutine does not depend on the temporary lambda object.
    if (over == nullptr)
        return []() -> QCoro::Task<bool> { co_return false; }();
    auto* dialog = new UpdateOfferDialog(version, over);
    // The answer resumes the waiting check directly; a dialog that goes away unanswered answers
    // "not now".
    auto answer = std::make_shared<OfferAnswer>();
    // The first answer wins: when finished has given one, the later destroyed signal finds a value
    // and returns. The value is stored before resuming because await_resume() reads it, and the
    // exchange clears the handle so it is resumed once at most.
    const auto give = [answer](bool value) {
        if (answer->value)
            return;
        answer->value = value;
        if (auto waiting = std::exchange(answer->waiting, {}))
            waiting.resume();
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [give](int result) { give(result == QDialog::Accepted); });
    QObject::connect(dialog, &QObject::destroyed, [give] { give(false); });
    dialog->open();
    return awaitAnswer(std::move(answer));
}

// Holds the answer by shared pointer in the coroutine frame, so it can outlive the dialog. An
// answer given before the wait skips suspension.
QCoro::Task<bool> UpdatePromptDialogs::awaitAnswer(std::shared_ptr<OfferAnswer> answer)
{
    struct Awaiter
    {
        std::shared_ptr<OfferAnswer> answer;
        bool await_ready() const noexcept { return answer->value.has_value(); }
        void await_suspend(std::coroutine_handle<> waiting) noexcept { answer->waiting = waiting; }
        bool await_resume() const noexcept { return answer->value.value_or(false); }
    };
    co_return co_await Awaiter{answer};
}

void UpdatePromptDialogs::downloadStarted(QString version, qint64 total)
{
    // Clears a cancel left from the previous download.
    _cancelled = false;
    if (_progress)
        _progress->close();
    QWidget* over = _window ? _window() : nullptr;
    if (over == nullptr)
        return;
    _progress = new UpdateProgressDialog(version, [this] { _cancelled = true; }, over);
    _progress->setProgress(0, total);
    _progress->open();
}

void UpdatePromptDialogs::downloadProgress(qint64 received, qint64 total)
{
    if (_progress)
        _progress->setProgress(received, total);
}

QCoro::Task<bool> UpdatePromptDialogs::mayEndClient(QString)
{
    if (!_mayEndClient)
        return []() -> QCoro::Task<bool> { co_return true; }();
    return _mayEndClient();
}

// A failed dialog is left alone so its message can be read.
void UpdatePromptDialogs::updateEnded()
{
    if (_progress && !_progress->failed())
        _progress->close();
}

void UpdatePromptDialogs::updateFailed(QString message)
{
    if (!_progress) {
        // A failure before any download (the member's own check): a dialog of its own.
        QWidget* over = _window ? _window() : nullptr;
        if (over == nullptr)
            return;
        // The empty version hides the version line, and no cancel callback is needed because
        // nothing is downloading.
        _progress = new UpdateProgressDialog(QString(), {}, over);
        _progress->open();
    }
    _progress->showFailure(message);
}

}  // namespace kivelo
