#pragma once

#include "foundation/core/app_clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kivelo {

// Signed URLs kept in memory by a stable key (an image id, never the URL itself) until they
// expire. Unbounded and without a timer: stale entries go when they are looked up or swept.
class UrlCacheManager {
public:
    static constexpr std::chrono::seconds kLifetime{18000};

    // The URL while its entry is fresh; a stale entry is removed on the way.
    std::optional<QString> getCachedUrl(const QString& key);
    // Stores or replaces the entry, fresh for kLifetime from now.
    void setCachedUrl(const QString& key, const QString& url);
    // Drops every entry whose expiry lies before now.
    void removeExpiredCache();

    qsizetype size() const { return _entries.size(); }
    // The local clock the expiry is measured on (tests move it on).
    void setNowSource(std::function<QDateTime()> now) { _now = std::move(now); }

private:
    struct CachedUrl {
        QString url;
        QDateTime expiresAt;
    };
    QDateTime now() const { return _now ? _now() : AppClock::now(); }

    QHash<QString, CachedUrl> _entries;
    std::function<QDateTime()> _now;
};

}  // namespace kivelo
