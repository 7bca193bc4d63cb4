#pragma once

#include <QString>

namespace kivelo {

// The analytics property to report to. The identifiers are build settings: never shown or logged.
struct GA4Config
{
    QString measurementId;
    QString apiSecret;
    bool debugMode = false;
};

}  // namespace kivelo
