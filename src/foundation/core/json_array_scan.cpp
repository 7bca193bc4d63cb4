/*
 * Walks the bytes of a JSON array once and records where its elements and watched values lie. scan
 * drives an ArrayCursor over the text: objects at the top level go through scanObject, anything
 * else through skipValue, which also passes over each value inside an object. The first break in
 * the framing abandons the whole scan, so a caller never gets a partial list. Positions are byte
 * offsets into the given text and are useful only together with it.
 */
#include "foundation/core/json_array_scan.h"

#include <algorithm>

namespace kivelo {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A literal or a number runs up to the next framing character.
bool isScalarByte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '+' ||
           c == '.';
}

// A read position that moves only forward over text it does not own. The tests with next() are
// bounds-checked, while step() is not, so step only after next() has matched.
class ArrayCursor {
public:
    explicit ArrayCursor(QByteArrayView text) : _begin(text.data()), _p(text.data()), _end(text.data() + text.size()) {}

    qsizetype at() const { return _p - _begin; }
    bool atEnd() const { return _p >= _end; }
    bool next(char c) const { return _p < _end && *_p == c; }
    void step() { ++_p; }

    void skipSpace() {
        while (_p < _end && isJsonSpace(*_p)) ++_p;
    }

    // At an opening quote: moves past the closing one. False when the string does not end.
    bool skipString(bool *escaped) {
        ++_p;
        while (_p < _end) {
            const char c = *_p;
            if (c == '"') {
                ++_p;
                return true;
            }
            if (c == '\\') {
                *escaped = true;
                if (_end - _p < 2) return false;
                _p += 2;
                continue;
            }
            ++_p;
        }
        return false;
    }

    // Moves past one value of any kind. Brackets are counted, not matched: the value's parse
    // checks them.
    bool skipValue() {
        if (_p >= _end) return false;
        bool escaped = false;
        if (*_p == '"') return skipString(&escaped);
        if (*_p == '{' || *_p == '[') {
            int depth = 0;
            while (_p < _end) {
                const char c = *_p;
                // Strings are passed whole so that brackets inside them are not counted: the value
                // ["]"] ends at its last bracket.
                if (c == '"') {
                    if (!skipString(&escaped)) return false;
                    continue;
                }
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (--depth == 0) {
                        ++_p;
                        return true;
                    }
                }
                ++_p;
            }
            return false;
        }
        const char *from = _p;
        while (_p < _end && isScalarByte(*_p)) ++_p;
        // No progress means no value stood here. This is what rejects "[1,]" and "[,1]".
        return _p != from;
    }

    // At an object's opening brace: its keys, noting where the watched ones' values lie.
    bool scanObject(JsonArrayScan::Element &element, std::initializer_list<QByteArrayView> keys) {
        // In [{"id":7}] with "id" watched, the value's span is 7 to 8 and the element's text is 1
        // to 9.
        ++_p;
        skipSpace();
        if (next('}')) {
            ++_p;
            return true;
        }
        while (true) {
            if (!next('"')) return false;
            const char *keyFrom = _p + 1;
            bool escaped = false;
            if (!skipString(&escaped)) return false;
            // The bytes between the quotes, still escaped; skipString has left the position just
            // past the closing quote.
            const QByteArrayView key(keyFrom, _p - 1 - keyFrom);
            if (escaped) element.plainKeys = false;
            skipSpace();
            if (!next(':')) return false;
            ++_p;
            skipSpace();
            const qsizetype valueFrom = at();
            // The value's end is at(), straight after this call and before white space is skipped,
            // so the span has no trailing blanks.
            if (!skipValue()) return false;
            int index = 0;
            for (const QByteArrayView &watched : keys) {
                if (key == watched) {
                    element.values[index] = {valueFrom, at()};
                    // Stops at 255, since wrapping round to 0 would make a repeated key look
                    // absent.
                    if (element.counts[index] < 255) ++element.counts[index];
                    // If the same key is watched twice, only its first place in the list is
                    // filled.
                    break;
                }
                ++index;
            }
            skipSpace();
            if (next(',')) {
                // After a comma the loop demands another key, so {"a":1,} fails.
                ++_p;
                skipSpace();
                continue;
            }
            if (next('}')) {
                ++_p;
                return true;
            }
            return false;
        }
    }

private:
    const char *_begin;
    const char *_p;
    const char *_end;
};

} // namespace

std::optional<QList<JsonArrayScan::Element>> JsonArrayScan::scan(QByteArrayView text,
                                                                 std::initializer_list<QByteArrayView> keys) {
    // scanObject indexes the fixed arrays of Element by key position without a check of its own,
    // so the limit is enforced here.
    if (keys.size() > size_t(kMaxKeys)) return std::nullopt;
    ArrayCursor cursor(text);
    cursor.skipSpace();
    if (!cursor.next('[')) return std::nullopt;
    cursor.step();
    cursor.skipSpace();
    QList<Element> elements;
    // An empty array is a success with an empty list, unlike nullopt for broken framing.
    if (cursor.next(']')) {
        cursor.step();
    } else {
        while (true) {
            Element element;
            element.text.from = cursor.at();
            if (cursor.next('{')) {
                element.isObject = true;
                if (!cursor.scanObject(element, keys)) return std::nullopt;
            } else if (!cursor.skipValue()) {
                return std::nullopt;
            }
            element.text.to = cursor.at();
            elements.append(element);
            cursor.skipSpace();
            if (cursor.next(',')) {
                cursor.step();
                cursor.skipSpace();
                continue;
            }
            if (cursor.next(']')) {
                cursor.step();
                break;
            }
            return std::nullopt;
        }
    }
    cursor.skipSpace();
    // Anything but white space after the closing bracket rejects the text.
    if (!cursor.atEnd()) return std::nullopt;
    return elements;
}

} // namespace kivelo
