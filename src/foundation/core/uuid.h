#pragma once

#include <QString>

namespace kivelo {

// Record identifiers made on the client.
class Uuid {
public:
    // A random (version 4) UUID, lower case with hyphens and without braces.
    static QString v4();
};

} // namespace kivelo
