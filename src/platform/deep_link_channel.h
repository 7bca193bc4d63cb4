#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace kivelo {

// Where links of the client's own URL scheme (kivelo://…) arrive: the link the program was started
// with and links handed over by later starts. Anything that is not a bounded link of our scheme is
// dropped here. Links that arrive while nobody listens are kept until takePending().
class DeepLinkChannel : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kMaxLinkLength = 4096;
    static constexpr QLatin1StringView kScheme{"kivelo"};

    explicit DeepLinkChannel(QObject* parent = nullptr);

    // Links that arrived before anyone connected to linkReceived, oldest first; the queue is emptied.
    QList<QUrl> takePending();

    // True when `text` is a link the channel would accept.
    static bool isAcceptable(const QString& text);

signals:
    void linkReceived(const QUrl& url);

protected:
    // Accepts `text` when it is one of our links and passes it on (or keeps it for takePending()).
    void publish(const QString& text);

private:
    QList<QUrl> _pending;
};

}  // namespace kivelo
