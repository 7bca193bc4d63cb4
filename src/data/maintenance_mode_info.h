#pragma once

#include <QString>

namespace kivelo {

// Whether the operators have put this client into maintenance, and what they want to tell users.
struct MaintenanceModeInfo
{
    bool isMaintenanceMode = false;
    // Never absent: the empty text when the backend sent none.
    QString message;

    static MaintenanceModeInfo off() { return {}; }

    friend bool operator==(const MaintenanceModeInfo&, const MaintenanceModeInfo&) = default;
};

}  // namespace kivelo
