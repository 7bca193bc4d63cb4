/*
 * Makes the random verifier of a sign-in and the challenge derived from it.
 */
#include "supabase/pkce.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace kivelo {

namespace {
constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

QString Pkce::generateVerifier() {
    // 16 words of 4 bytes are 64 bytes, or 88 base64 characters less 2 of padding.
    std::array<quint32, 16> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), static_cast<qsizetype>(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64(kBase64Url));
}

QString Pkce::challengeFor(const QString& verifier) {
    // The hash covers the verifier's text, not the random bytes behind it.
    const auto digest = QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64Url));
}

}  // namespace kivelo
