#include "foundation/core/uuid.h"

#include <QRandomGenerator>
#include <QUuid>

namespace kivelo {

QString Uuid::v4() {
    // Built from the system's secure generator so the version and variant bits are ours to set,
    // whatever QUuid::createUuid() uses on the platform.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QByteArray bytes(reinterpret_cast<const char *>(words), sizeof(words));
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

} // namespace kivelo
