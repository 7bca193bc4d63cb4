#pragma once

// Small pieces the data sources share when they write rows and function arguments.

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivelo {

// The table of stored pictures that several features link their rows to.
inline const QString kAppImagesTable = QStringLiteral("app_images");

// A text column that is null when there is no text.
inline QJsonValue textOrNull(const std::optional<QString> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// A JSON array of texts, e.g. ids passed to a server function.
inline QJsonArray textArray(const QStringList &values) { return QJsonArray::fromStringList(values); }

} // namespace kivelo
