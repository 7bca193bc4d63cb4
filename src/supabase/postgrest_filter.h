#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

namespace kivelo {

// One row filter of a table query, e.g. `done eq false`. Values are rendered so that no text can
// change the filter's structure: inside `in.(…)` and `or=(…)` every value is double-quoted with
// backslash escapes, and the whole query is percent-encoded when sent.
class PostgrestFilter {
public:
    static PostgrestFilter eq(QString column, QJsonValue value);
    static PostgrestFilter neq(QString column, QJsonValue value);
    static PostgrestFilter gt(QString column, QJsonValue value);
    static PostgrestFilter gte(QString column, QJsonValue value);
    static PostgrestFilter lt(QString column, QJsonValue value);
    static PostgrestFilter lte(QString column, QJsonValue value);
    // `pattern` is a LIKE pattern: % and _ are wildcards (see escapeLike for literal text).
    static PostgrestFilter like(QString column, QString pattern);
    static PostgrestFilter ilike(QString column, QString pattern);
    static PostgrestFilter isNull(QString column);
    static PostgrestFilter is(QString column, bool value);
    static PostgrestFilter inList(QString column, QJsonArray values);
    // Array or JSON containment: `value` is a JSON array (array column) or object (jsonb column).
    static PostgrestFilter contains(QString column, QJsonValue value);
    static PostgrestFilter containedBy(QString column, QJsonValue value);
    static PostgrestFilter not_(PostgrestFilter filter);
    // At least one of `filters` holds; `referencedTable` applies it to an embedded resource.
    static PostgrestFilter or_(QList<PostgrestFilter> filters, QString referencedTable = {});

    // As a query parameter: name (the column, or "or") and value (e.g. "eq.5", "in.(\"a\")").
    QString parameterName() const;
    QString parameterValue() const;
    // As one element inside or=(…): column.operator.value with the value quoted.
    QString logicItem() const;

    // `text` with the LIKE wildcards and the escape character escaped, to match it literally.
    static QString escapeLike(const QString& text);
    // `text` in double quotes with backslash and double quote escaped.
    static QString quoted(const QString& text);

private:
    PostgrestFilter(QString column, QString op, QJsonValue value);

    QString renderedValue(bool insideLogic) const;

    QString _column;
    QString _operator;
    QJsonValue _value;
    QList<PostgrestFilter> _children;
    bool _negated = false;
};

}  // namespace kivelo
