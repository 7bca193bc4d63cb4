#pragma once

#include <QString>

namespace kivelo {

// Proof Key for Code Exchange (RFC 7636) with the S256 method.
class Pkce {
public:
    // A new verifier: 64 random bytes from the system's CSPRNG, base64url without padding (86 characters).
    static QString generateVerifier();
    // BASE64URL(SHA256(verifier)) without padding.
    static QString challengeFor(const QString& verifier);
};

}  // namespace kivelo
