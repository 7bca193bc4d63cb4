/*
 * Declares two small value types for an event's alerts and its users. Each is built from a Fields
 * struct and offers no setters, so a change means copying fields(), altering the copy and
 * constructing a new object.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// One reminder of an event (table event_alerts): alertTime minutes before the start, 0 at the start.
class EventAlert {
public:
    struct Fields {
        QString id = {};
        QString eventId = {};
        int alertTime = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};
        std::optional<Timestamp> deletedAt = {};

        // Compares every member by itself, whereas the class's operator== goes through the table
        // in the source file; a new member has to be added there too.
        bool operator==(const Fields &) const = default;
    };

    explicit EventAlert(Fields fields);
    static EventAlert fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const EventAlert &other) const;

    // The reference points into this alert and is valid only as long as the alert lives.
    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &eventId() const { return _f.eventId; }
    int alertTime() const { return _f.alertTime; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }
    const std::optional<Timestamp> &deletedAt() const { return _f.deletedAt; }

private:
    Fields _f;
};

// QHash and QSet find this through the namespace of EventAlert, so it has to stay beside the
// class.
size_t qHash(const EventAlert &alert, size_t seed = 0);

// One member of an event (table event_users); written only.
class EventUser {
public:
    struct Fields {
        QString eventId = {};
        QString userId = {};

        bool operator==(const Fields &) const = default;
    };

    explicit EventUser(Fields fields);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const EventUser &other) const;

    const Fields &fields() const { return _f; }
    const QString &eventId() const { return _f.eventId; }
    const QString &userId() const { return _f.userId; }

private:
    Fields _f;
};

size_t qHash(const EventUser &user, size_t seed = 0);

} // namespace kivelo
