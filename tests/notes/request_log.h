#pragma once

// The requests a backend client sends, in order, for tests that check what is asked of the
// backend (which columns, which filters), not only what comes back.

#include "supabase/supabase_client.h"
#include "supabase/supabase_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <QUrlQuery>

namespace kivelo::test {

class RequestLog : public QObject {
public:
    explicit RequestLog(SupabaseClient &client) {
        auto *network = client.http().findChild<QNetworkAccessManager *>();
        Q_ASSERT(network);
        connect(network, &QNetworkAccessManager::finished, this,
                [this](QNetworkReply *reply) { _urls.append(reply->request().url()); });
    }

    // The requests to one table or function ("notes", "rpc/get_notes_with_folder_v2"), oldest first.
    QList<QUrlQuery> to(const QString &path) const {
        QList<QUrlQuery> found;
        for (const QUrl &url : _urls) {
            if (url.path().endsWith(QStringLiteral("/rest/v1/") + path)) found.append(QUrlQuery(url));
        }
        return found;
    }
    void clear() { _urls.clear(); }

private:
    QList<QUrl> _urls;
};

} // namespace kivelo::test
