/*
 * Filters incoming link texts and sends an accepted one down one of two paths: emitted at once
 * when linkReceived has a receiver, queued otherwise. Connecting does not deliver the queue, so a
 * listener connects first and then calls takePending() for the earlier links.
 */
#include "platform/deep_link_channel.h"

#include <QLoggingCategory>
#include <QMetaMethod>

namespace kivelo {

namespace {
Q_LOGGING_CATEGORY(lcDeepLink, "kivelo.platform.deeplink")
constexpr qsizetype kMaxPending = 8;
}  // namespace

DeepLinkChannel::DeepLinkChannel(QObject* parent) : QObject(parent) {}

QList<QUrl> DeepLinkChannel::takePending() {
    // Empties the member while returning the old list, so no queued link is handed out twice.
    return std::exchange(_pending, {});
}

bool DeepLinkChannel::isAcceptable(const QString& text) {
    if (text.isEmpty() || text.size() > kMaxLinkLength) {
        return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(kScheme, Qt::CaseInsensitive) == 0;
}

void DeepLinkChannel::publish(const QString& text) {
    if (!isAcceptable(text)) {
        // Never log the link itself: it may carry a sign-in code.
        qCInfo(lcDeepLink) << "ignored a link that is not one of ours";
        return;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (isSignalConnected(QMetaMethod::fromSignal(&DeepLinkChannel::linkReceived))) {
        emit linkReceived(url);
        return;
    }
    // With eight links waiting, a ninth pushes out the oldest, which keeps the queue bounded.
    if (_pending.size() >= kMaxPending) {
        _pending.removeFirst();
    }
    _pending.append(url);
}

}  // namespace kivelo
