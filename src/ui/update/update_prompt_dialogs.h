#pragma once

#include "data/update_prompt.h"
#include "ui/update/update_dialog.h"

#include <QPointer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QProgressBar;

namespace kivelo {

// Offers an update a background check found: the version, "later" and "update".
class UpdateOfferDialog : public UpdateDialog
{
    Q_OBJECT

public:
    explicit UpdateOfferDialog(const QString& version, QWidget* parent = nullptr);

    QPushButton* laterButton() const { return _laterButton; }
    QPushButton* updateButton() const { return _updateButton; }

private:
    QPushButton* _laterButton;
    QPushButton* _updateButton;
};

// The running download with its progress and a cancel button; on a failure it shows the reason
// and its button closes it.
class UpdateProgressDialog : public UpdateDialog
{
    Q_OBJECT

public:
    UpdateProgressDialog(const QString& version, std::function<void()> onCancel, QWidget* parent = nullptr);

    void setProgress(qint64 received, qint64 total);
    void showFailure(const QString& message);

    QProgressBar* progressBar() const { return _progress; }
    QPushButton* button() const { return _button; }
    bool failed() const { return _failed; }

private:
    QProgressBar* _progress;
    QPushButton* _button;
    std::function<void()> _onCancel;
    bool _failed = false;
};

// The updater's windows over the client's main window.
class UpdatePromptDialogs : public UpdatePrompt
{
public:
    // `window` gives the window to open over (none: nothing is shown and offers are declined);
    // `mayEndClient` asks what is open whether it may be left (the page-leave question).
    using WindowOf = std::function<QWidget*()>;
    using MayEndClient = std::function<QCoro::Task<bool>()>;

    UpdatePromptDialogs(WindowOf window, MayEndClient mayEndClient);

    QCoro::Task<bool> offerUpdate(QString version) override;
    void downloadStarted(QString version, qint64 total) override;
    void downloadProgress(qint64 received, qint64 total) override;
    bool downloadCancelled() const override { return _cancelled; }
    QCoro::Task<bool> mayEndClient(QString version) override;
    void updateEnded() override;
    void updateFailed(QString message) override;

    UpdateProgressDialog* progressDialog() const { return _progress; }

private:
    struct OfferAnswer
    {
        std::optional<bool> value;
        std::coroutine_handle<> waiting;
    };
    static QCoro::Task<bool> awaitAnswer(std::shared_ptr<OfferAnswer> answer);

    WindowOf _window;
    MayEndClient _mayEndClient;
    QPointer<UpdateProgressDialog> _progress;
    bool _cancelled = false;
};

}  // namespace kivelo
