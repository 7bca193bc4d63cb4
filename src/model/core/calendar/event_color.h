#pragma once

#include "foundation/core/ordered_json_object.h"
#include "foundation/core/timestamp.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kivelo {

// Colour codes are six hex digits written with or without "#" in either case; they denote the same
// colour when their normalised forms (upper case, every "#" removed) are equal.
QString normalizedColorCode(const QString &code);
bool sameColorCode(const QString &a, const QString &b);

// The ten built-in colour labels, in their listing order.
enum class EventColorType {
    limeGreen,
    emeraldGreen,
    isleToneBlue,
    atlantisBlue,
    silverGrey,
    crimsonRed,
    sunsetOrange,
    sakuraPink,
    sunflowerYellow,
    lavenderMist,
};

const QList<EventColorType> &allEventColorTypes();
// The code as stored, exactly ("8BC34A", "a9dbe0", ...).
QString colorCode(EventColorType type);
QColor color(EventColorType type);
// The fixed display name, the same in every language.
QString label(EventColorType type);
QString toString(EventColorType type); // "EventColorType.limeGreen"
// The first built-in colour whose code matches `code` after normalising; none otherwise.
std::optional<EventColorType> eventColorTypeForCode(const QString &code);

// A colour label of a household (table event_colors).
class EventColor {
public:
    struct Fields {
        QString id = {};
        QString groupId = {};
        QString color = {};
        std::optional<QString> label = {};
        std::optional<QString> babyLabelType = {};
        int sortOrder = 0;
        std::optional<Timestamp> createdAt = {};
        std::optional<Timestamp> updatedAt = {};

        bool operator==(const Fields &) const = default;
    };

    explicit EventColor(Fields fields);
    static EventColor fromJson(const QJsonObject &json);
    OrderedJsonObject toJson() const;
    QString toString() const;
    bool operator==(const EventColor &other) const;

    const Fields &fields() const { return _f; }
    const QString &id() const { return _f.id; }
    const QString &groupId() const { return _f.groupId; }
    const QString &color() const { return _f.color; }
    const std::optional<QString> &label() const { return _f.label; }
    const std::optional<QString> &babyLabelType() const { return _f.babyLabelType; }
    int sortOrder() const { return _f.sortOrder; }
    const std::optional<Timestamp> &createdAt() const { return _f.createdAt; }
    const std::optional<Timestamp> &updatedAt() const { return _f.updatedAt; }

private:
    Fields _f;
};

size_t qHash(const EventColor &color, size_t seed = 0);

} // namespace kivelo
