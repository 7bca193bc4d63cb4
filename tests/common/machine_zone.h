#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace kivelo::test {

// Moves the machine's zone (TZ) for the scope and puts it back after: what the client shows must
// not depend on it.
class ScopedMachineZone {
public:
    explicit ScopedMachineZone(const QByteArray &zone)
        : _had(qEnvironmentVariableIsSet("TZ")), _before(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedMachineZone() {
        if (_had) qputenv("TZ", _before);
        else qunsetenv("TZ");
        tzset();
    }
    ScopedMachineZone(const ScopedMachineZone &) = delete;
    ScopedMachineZone &operator=(const ScopedMachineZone &) = delete;

private:
    bool _had;
    QByteArray _before;
};

}  // namespace kivelo::test
