#pragma once

#include <QList>
#include <QString>

namespace kivelo {

// The kind of a support message, in the order the contact form offers them.
enum class ContactType { suggestion, request, question };

QList<ContactType> allContactTypes();
// The kind's label in the current locale; also the subject of the message.
QString contactTypeTitle(ContactType type);

}  // namespace kivelo
