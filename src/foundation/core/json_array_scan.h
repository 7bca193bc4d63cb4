#pragma once

#include <QByteArrayView>
#include <QList>

#include <array>
#include <initializer_list>
#include <optional>

namespace kivelo {

// Where the elements of a JSON array text lie and, for an element that is an object, where the
// values of a few of its own keys lie: found in one pass over the bytes, without building any
// value. A reader that builds only some elements (the others repeat one built already, apart from
// a few values) saves the building of the rest.
//
// The scan checks the framing (the array's brackets and commas, each object's keys, colons and
// commas) and finds where each value ends; it does not check what a value holds. A text whose
// framing is not that of an array of values gives none: its reader parses it whole, which says
// what is wrong with it.
class JsonArrayScan {
public:
    static constexpr int kMaxKeys = 6;

    struct Span {
        qsizetype from = 0;
        qsizetype to = 0;
        qsizetype size() const { return to - from; }
    };

    struct Element {
        Span text;
        bool isObject = false;
        // No key of the object's own is written with an escape: its watched keys are found by
        // their bytes, so an escaped key could be one of them.
        bool plainKeys = true;
        // Per watched key, in the order given: how often the object names it, and where its
        // value lies (the last one named).
        std::array<Span, kMaxKeys> values{};
        std::array<quint8, kMaxKeys> counts{};
    };

    // `keys`: at most kMaxKeys, each as written between its quotes.
    static std::optional<QList<Element>> scan(QByteArrayView text, std::initializer_list<QByteArrayView> keys);
};

} // namespace kivelo
