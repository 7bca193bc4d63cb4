// Rows of the backend read into records: every value in them is written by some household member.
// A row that does not fit must fail with RecordFormatException and nothing else.
#include "foundation/core/json_reader.h"
#include "foundation/core/record_format_exception.h"
#include "model/core/account/avatar.h"
#include "model/core/account/group.h"
#include "model/core/account/group_avatar.h"
#include "model/core/account/user.h"
#include "model/core/account/user_summary.h"
#include "model/core/media/app_image.h"
#include "model/core/media/shopping_list_item_image.h"
#include "model/core/todo/todo_category.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>

namespace {

// Swallows RecordFormatException alone. Any other exception leaves the entry point uncaught and
// libFuzzer reports it as a crash, so a wider catch would hide the very failures this target looks
// for. Each read gets its own call because a throw ends the callable at once.
template<typename Read>
void attempt(Read read) {
    try {
        read();
    } catch (const kivelo::RecordFormatException &) {
    }
}

// Every getter on every key, so each conversion meets every kind of value.
void readEveryKey(const QJsonObject &object) {
    const kivelo::JsonReader r(object);
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        attempt([&] { (void)r.string(key); });
        attempt([&] { (void)r.integerOrNull(key); });
        attempt([&] { (void)r.int64OrNull(key); });
        attempt([&] { (void)r.number(key, 0.0); });
        attempt([&] { (void)r.booleanOrNull(key); });
        attempt([&] { (void)r.timestampOrNull(key); });
        attempt([&] { (void)r.stringList(key); });
        // The converter just counts an object's fields, so this exercises the list handling and
        // not some record's own reader.
        attempt([&] { (void)r.listOrEmpty(key, [](const QJsonObject &o) { return o.size(); }); });
    }
}

// The same object goes to each record type, whether or not its keys fit. One reader may refuse it,
// and the separate attempts let the later ones run anyway.
void readRecords(const QJsonObject &row) {
    using namespace kivelo;
    readEveryKey(row);
    attempt([&] { (void)Avatar::fromJson(row); });
    attempt([&] { (void)Group::fromJson(row); });
    attempt([&] { (void)GroupAvatar::fromJson(row); });
    attempt([&] { (void)User::fromJson(row); });
    attempt([&] { (void)UserSummary::fromJson(row); });
    attempt([&] { (void)AppImage::fromJson(row); });
    attempt([&] { (void)ShoppingListItemImage::fromJson(row); });
    attempt([&] { (void)TodoCategory::fromJson(row); });
}

} // namespace

// Input that is neither a JSON object nor an array, broken text included, enters neither branch
// and counts as a normal run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (document.isObject()) {
        readRecords(document.object());
    } else if (document.isArray()) {
        // Reads the whole array in one go, where a throw ends the read; the loop below then takes
        // the elements one by one. For [{"id":1},5] the loop reads the object and skips the 5.
        attempt([&] { (void)kivelo::JsonReader::rows(document.array(), &kivelo::TodoCategory::fromJson); });
        for (const QJsonValue &row : document.array()) {
            if (row.isObject()) {
                readRecords(row.toObject());
            }
        }
    }
    return 0;
}
