/*
 * Declares two small value types, a holiday and an event's note, which are built from Fields or
 * from JSON and then only read. Neither class has a setter: to change a value, copy fields(), edit
 * the copy and construct a new object. Equality and hashing are defined in the source file over
 * its field lists, which must name every member declared here.
 */
#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kivelo {

// A public holiday (table holidays); its bare dates read as local midnight.
class Holiday {
public:
    struct Fields {
        QString id = {};
        QString title = {};
        std::optional<QString> description = {};
        Timestamp startDate = {};
        Timestamp endDate = {};
        // Starts as true, so a holiday built in code from default Fields is an all-day one.
        bool isAllDay = true;
        QString language = {};
        QString country = {};

        // Compares the members directly, apart from the field list that Holiday's own operator==
        // uses.
        bool operator==(const Fields &) const = default;
    };

    explicit Holiday(Fields fields);
    static Holiday fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const Holiday &other) const;

    // This and the getters below return references into the object, so they must not outlive it.
    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &title() const { return _f.title; }
    const std::optional<QString> &description() const { return _f.description; }
    const Timestamp &startDate() const { return _f.startDate; }
    const Timestamp &endDate() const { return _f.endDate; }
    bool isAllDay() const { return _f.isAllDay; }
    const QString &language() const { return _f.language; }
    const QString &country() const { return _f.country; }

private:
    Fields _f;
};

size_t qHash(const Holiday &holiday, size_t seed = 0);

// A note linked to an event, as the calendar shows it: its id and title.
class EventNote {
public:
    struct Fields {
        QString id = {};
        // Kept optional so that a note without a title stays distinct from one whose title is
        // empty.
        std::optional<QString> title = {};

        bool operator==(const Fields &) const = default;
    };

    explicit EventNote(Fields fields);
    static EventNote fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const EventNote &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const std::optional<QString> &title() const { return _f.title; }

private:
    Fields _f;
};

size_t qHash(const EventNote &note, size_t seed = 0);

} // namespace kivelo
