/*
 * Converts the chore enums to their wire texts and back by position: the enumerator's number is
 * the index into its text array. Writing goes through nameOf and reading through byName; the JSON
 * readers fetch a text first and pass it to the same lookup.
 */
#include "model/core/chore/chore_enums.h"

#include <array>

namespace kivelo {

namespace {

// The order must follow ChoreStatus: done is 1 and finds "done" at index 1. Reordering one side
// alone would silently swap meanings.
constexpr std::array kStatus{u"pending", u"done", u"skipped"};
constexpr std::array kPeriod{u"week", u"month", u"year"};
constexpr std::array kRecurrence{u"daily", u"weekly", u"monthly"};
constexpr std::array kRedemption{u"reserved", u"completed", u"cancelled"};

template<typename E, size_t N>
QString nameOf(const std::array<const char16_t *, N> &names, E value) {
    // at() checks the index, so an enumerator added without extending its array throws
    // std::out_of_range here.
    return QString::fromUtf16(names.at(static_cast<size_t>(value)));
}

template<typename E, size_t N>
E byName(const std::array<const char16_t *, N> &names, const QString &text) {
    // The comparison is exact and case-sensitive: "skipped" matches at index 2 and becomes
    // ChoreStatus::skipped, while "Skipped" matches nothing and ends as 0, pending.
    for (size_t i = 0; i < N; ++i) {
        if (text == QStringView(names[i])) {
            return static_cast<E>(i);
        }
    }
    return static_cast<E>(0);
}

} // namespace

QString toWire(ChoreStatus value) { return nameOf(kStatus, value); }
QString toWire(StatsPeriod value) { return nameOf(kPeriod, value); }
QString toWire(ChoreRecurrenceType value) { return nameOf(kRecurrence, value); }
QString toWire(RedemptionStatus value) { return nameOf(kRedemption, value); }
QString toString(ChoreStatus value) { return QStringLiteral("ChoreStatus.") + toWire(value); }
QString toString(StatsPeriod value) { return QStringLiteral("StatsPeriod.") + toWire(value); }
QString toString(ChoreRecurrenceType value) { return QStringLiteral("ChoreRecurrenceType.") + toWire(value); }
QString toString(RedemptionStatus value) { return QStringLiteral("RedemptionStatus.") + toWire(value); }

ChoreStatus choreStatusFromWire(const QString &text) { return byName<ChoreStatus>(kStatus, text); }
ChoreRecurrenceType choreRecurrenceTypeFromWire(const QString &text) {
    return byName<ChoreRecurrenceType>(kRecurrence, text);
}
RedemptionStatus redemptionStatusFromWire(const QString &text) {
    return byName<RedemptionStatus>(kRedemption, text);
}

ChoreStatus readChoreStatus(const JsonReader &r, const QString &key) { return choreStatusFromWire(r.string(key)); }
ChoreRecurrenceType readChoreRecurrenceType(const JsonReader &r, const QString &key) {
    return choreRecurrenceTypeFromWire(r.string(key));
}
RedemptionStatus readRedemptionStatus(const JsonReader &r, const QString &key) {
    return redemptionStatusFromWire(r.string(key));
}

} // namespace kivelo
