#pragma once

#include "platform/native_updater.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;

namespace kivelo {

class UpdateInstaller;
class UpdatePrompt;
struct ReleaseFeedItem;

// The client's own updater: reads the release feed (on a schedule and when asked), picks this
// system's item, and when it names a newer version downloads the file, checks its size and its
// Ed25519 signature against the built-in public key, saves it and hands it to the installer, at
// most once per version. Anything that does not check out is refused before a byte is written to
// disk; the running client is left as it is. A background check downloads nothing unless the
// member agrees through the prompt (asked once per version and run); an interactive check is the
// member's own request and downloads at once. The prompt shows the progress and the failures.
class SignedFeedUpdater : public NativeUpdater
{
public:
    struct Settings
    {
        QString runningVersion;
        QString os;                 // the feed's `sparkle:os` for this system
        QByteArray publicKeyBase64; // 32-byte Ed25519 key
        QString downloadDirectory;  // where verified files are saved
    };

    // Downloads larger than this are refused before they start.
    static constexpr qint64 kMaxDownloadBytes = 512LL * 1024 * 1024;

    SignedFeedUpdater(Settings settings, std::shared_ptr<UpdateInstaller> installer);
    ~SignedFeedUpdater() override;

    QCoro::Task<void> setFeedUrl(QString url) override;
    QCoro::Task<void> setScheduledCheckInterval(int seconds) override;
    // Fails (with a message for the user) when the feed cannot be read or an offered update is
    // refused; a feed without a newer item for this system is not a failure.
    QCoro::Task<void> checkForUpdates(bool inBackground) override;

    // Where the member is asked and told; none until the screens are up.
    void setPrompt(std::shared_ptr<UpdatePrompt> prompt) { _prompt = std::move(prompt); }

    // True when `signatureBase64` is a valid Ed25519 signature of `content` by `publicKeyBase64`.
    static bool signatureMatches(const QByteArray& content, const QString& signatureBase64,
                                 const QByteArray& publicKeyBase64);

private:
    QCoro::Task<void> scheduledCheck();
    QCoro::Task<void> check(bool inBackground);
    QCoro::Task<void> readFeedAndUpdate(bool inBackground, std::shared_ptr<UpdatePrompt> prompt, bool* shown);
    QCoro::Task<void> downloadAndInstall(ReleaseFeedItem item, std::shared_ptr<UpdatePrompt> prompt);

    Settings _settings;
    std::shared_ptr<UpdateInstaller> _installer;
    QUrl _feedUrl;
    QTimer _schedule;
    QNetworkAccessManager* _network = nullptr;
    bool _checking = false;
    QString _installedVersion;
    QString _declinedVersion;
    std::shared_ptr<UpdatePrompt> _prompt;
};

}  // namespace kivelo
