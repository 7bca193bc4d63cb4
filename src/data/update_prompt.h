#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace kivelo {

// How the client's updater talks to the member about an update it found: it asks before a
// background check downloads anything, shows the download's progress (which the member may
// cancel), reports a failure where the member sees it, and asks before an installer that ends the
// client is started. The screens implement it; without one the updater downloads only when asked
// to check interactively and reports to the log alone.
class UpdatePrompt
{
public:
    virtual ~UpdatePrompt() = default;

    // A background check found `version`: true to download and install it now.
    virtual QCoro::Task<bool> offerUpdate(QString version) = 0;
    // The download of `version` starts; its progress follows as bytes received of `total`.
    virtual void downloadStarted(QString version, qint64 total) = 0;
    virtual void downloadProgress(qint64 received, qint64 total) = 0;
    // True once the member has cancelled the running download.
    virtual bool downloadCancelled() const = 0;
    // Installing `version` ends the client: true when the member agreed to leave what is open.
    virtual QCoro::Task<bool> mayEndClient(QString version) = 0;
    // The update was handed to the installer, or the member cancelled or declined: the progress
    // closes.
    virtual void updateEnded() = 0;
    // The update failed with `message` (a sentence for the member); shown until dismissed.
    virtual void updateFailed(QString message) = 0;
};

}  // namespace kivelo
