/*
 * Keeps URLs by key until they expire, measuring time through now().
 */
#include "data/service/url_cache_manager.h"

namespace kivelo {

std::optional<QString> UrlCacheManager::getCachedUrl(const QString& key) {
    const auto it = _entries.find(key);
    if (it == _entries.end()) {
        return std::nullopt;
    }
    if (now() < it->expiresAt) {
        return it->url;
    }
    _entries.erase(it);
    return std::nullopt;
}

void UrlCacheManager::setCachedUrl(const QString& key, const QString& url) {
    // 18000 seconds are five hours: stored at 10:00, fresh until 15:00.
    _entries.insert(key, CachedUrl{url, now().addSecs(kLifetime.count())});
}

void UrlCacheManager::removeExpiredCache() {
    const QDateTime current = now();
    // An entry expiring exactly now stays here, while getCachedUrl already drops it.
    _entries.removeIf([&](const auto& entry) { return entry.value().expiresAt < current; });
}

} // namespace kivelo
