// A record's qHash comes before the reactive headers, as in a screen's file: it must not change how
// the container keeps a family's members.
#include <QHashFunctions>

#include <cstddef>

namespace kivelo {
struct PeerRecord {
    int id = 0;
    bool operator==(const PeerRecord &other) const { return id == other.id; }
};
inline size_t qHash(const PeerRecord &record, size_t seed = 0) { return ::qHash(record.id, seed); }
} // namespace kivelo

#include "family_layout_peer.h"

#include "reactive/reactive.h"

namespace kivelo::family_layout {

const ProviderFamily<QString, int> pageProvider{
    [](Ref &, const int &limit) { return QStringLiteral("first %1").arg(limit); }};

std::size_t intStoreSizeInPeer() { return sizeof(FamilyStore<int>); }
std::size_t textStoreSizeInPeer() { return sizeof(FamilyStore<QString>); }

void watchPageInPeer(ProviderContainer &container, QObject *owner, int limit) {
    container.watch(owner, pageProvider(limit), [] {});
}

QString readPageInPeer(ProviderContainer &container, int limit) { return container.read(pageProvider(limit)); }

bool peerSeesPage(ProviderContainer &container, int limit) { return container.contains(pageProvider(limit)); }

} // namespace kivelo::family_layout
