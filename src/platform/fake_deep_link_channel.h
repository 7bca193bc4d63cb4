#pragma once

#include "platform/deep_link_channel.h"

namespace kivelo {

// A deep-link channel that tests feed by hand.
class FakeDeepLinkChannel : public DeepLinkChannel {
    Q_OBJECT

public:
    using DeepLinkChannel::DeepLinkChannel;

    void deliver(const QString& link) { publish(link); }
};

}  // namespace kivelo
