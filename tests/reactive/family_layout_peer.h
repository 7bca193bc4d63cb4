#pragma once

// A second source file for test_family_layout: it declares a record's qHash in the kivelo
// namespace before the reactive headers, as the screens' files do (a record header comes first),
// and reaches a family keyed by int from there.

#include "reactive/provider_family.h"

#include <QString>

#include <cstddef>

class QObject;

namespace kivelo::family_layout {

// Defined in the peer; the test reaches it from its own file too.
extern const ProviderFamily<QString, int> pageProvider;

// The size of a store of int- and QString-keyed members as this other file sees it.
std::size_t intStoreSizeInPeer();
std::size_t textStoreSizeInPeer();

// Watches page(limit) of the shared family for `owner`, as a screen's file would.
void watchPageInPeer(ProviderContainer &container, QObject *owner, int limit);
// The shared family's member page(limit), read from the peer.
QString readPageInPeer(ProviderContainer &container, int limit);
bool peerSeesPage(ProviderContainer &container, int limit);

} // namespace kivelo::family_layout
