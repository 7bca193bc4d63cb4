/*
 * Builds row filters as plain values and renders them as query text. The factories store a column,
 * an operator and a JSON value, while a group made by or_ stores child filters instead. A filter
 * on its own is rendered by parameterName and parameterValue; inside a group, logicItem renders it
 * and recurses into nested groups. Both ways share renderedValue, whose flag says whether the text
 * stands inside a group. The operator's text selects the rendering, so an operator with its own
 * value syntax needs its own branch there.
 */
#include "supabase/postgrest_filter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace kivelo {

namespace {

// A scalar as PostgREST reads it from a query value.
QString scalarText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers are printed as integers, since the shortest form below can turn 1e15 into
        // "1e+15". The bound lies just under 2^53, up to which a double holds every integer
        // exactly; NaN and infinity fail this test.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return QString::number(static_cast<qint64>(number));
        }
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

}  // namespace

PostgrestFilter::PostgrestFilter(QString column, QString op, QJsonValue value)
    : _column(std::move(column)), _operator(std::move(op)), _value(std::move(value)) {}

PostgrestFilter PostgrestFilter::eq(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("eq"), std::move(value)};
}
PostgrestFilter PostgrestFilter::neq(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("neq"), std::move(value)};
}
PostgrestFilter PostgrestFilter::gt(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("gt"), std::move(value)};
}
PostgrestFilter PostgrestFilter::gte(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("gte"), std::move(value)};
}
PostgrestFilter PostgrestFilter::lt(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("lt"), std::move(value)};
}
PostgrestFilter PostgrestFilter::lte(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("lte"), std::move(value)};
}
PostgrestFilter PostgrestFilter::like(QString column, QString pattern) {
    return {std::move(column), QStringLiteral("like"), QJsonValue(std::move(pattern))};
}
PostgrestFilter PostgrestFilter::ilike(QString column, QString pattern) {
    return {std::move(column), QStringLiteral("ilike"), QJsonValue(std::move(pattern))};
}
// PostgREST's "is" takes a bare keyword such as null or true, which is why renderedValue never
// quotes its value.
PostgrestFilter PostgrestFilter::isNull(QString column) {
    return {std::move(column), QStringLiteral("is"), QJsonValue::Null};
}
PostgrestFilter PostgrestFilter::is(QString column, bool value) {
    return {std::move(column), QStringLiteral("is"), QJsonValue(value)};
}
PostgrestFilter PostgrestFilter::inList(QString column, QJsonArray values) {
    return {std::move(column), QStringLiteral("in"), QJsonValue(std::move(values))};
}
// "cs" and "cd" are PostgREST's names for the PostgreSQL operators @> and <@.
PostgrestFilter PostgrestFilter::contains(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("cs"), std::move(value)};
}
PostgrestFilter PostgrestFilter::containedBy(QString column, QJsonValue value) {
    return {std::move(column), QStringLiteral("cd"), std::move(value)};
}

PostgrestFilter PostgrestFilter::not_(PostgrestFilter filter) {
    // Toggled rather than set, so negating twice gives the plain filter back. The parameter is a
    // copy, so the caller's filter stays as it was.
    filter._negated = !filter._negated;
    return filter;
}

PostgrestFilter PostgrestFilter::or_(QList<PostgrestFilter> filters, QString referencedTable) {
    // For a group the column field holds the referenced table, and the null value is not rendered.
    PostgrestFilter result(std::move(referencedTable), QStringLiteral("or"), QJsonValue::Null);
    result._children = std::move(filters);
    return result;
}

QString PostgrestFilter::quoted(const QString& text) {
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('"');
    for (const QChar c : text) {
        // The backslash is escaped as well as the quote; otherwise a text ending in a backslash
        // would escape the closing quote.
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    result += QLatin1Char('"');
    return result;
}

QString PostgrestFilter::escapeLike(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // For example, 50%_a becomes 50\%\_a. Inside a group, quoted then doubles these
        // backslashes, so that they survive the removal of the quotes.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        }
        result += c;
    }
    return result;
}

QString PostgrestFilter::renderedValue(bool insideLogic) const {
    if (_operator == QLatin1StringView("is")) {
        return scalarText(_value);
    }
    // Items are quoted in and out of groups alike: "a,b" and 3 give ("a,b","3"), and an empty list
    // gives ().
    if (_operator == QLatin1StringView("in")) {
        QStringList items;
        for (const auto& item : _value.toArray()) {
            items.append(item.isNull() ? QStringLiteral("null") : quoted(scalarText(item)));
        }
        return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    QString text;
    // An object for a jsonb column takes the other branch and is sent as compact JSON.
    if ((_operator == QLatin1StringView("cs") || _operator == QLatin1StringView("cd")) && _value.isArray()) {
        // A PostgreSQL array literal; every element quoted so commas and braces stay inside it.
        QStringList items;
        for (const auto& item : _value.toArray()) {
            // Left unquoted because PostgreSQL reads a quoted "NULL" in an array literal as text.
            items.append(item.isNull() ? QStringLiteral("NULL") : quoted(scalarText(item)));
        }
        // Within a group this whole literal is quoted again, so {"a"} ends up as "{\"a\"}".
        text = QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
    } else {
        text = scalarText(_value);
    }
    // A plain parameter value is read verbatim up to its end; inside or=(…) commas, dots and
    // parentheses are structure, so the value goes in quotes there.
    return insideLogic ? quoted(text) : text;
}

QString PostgrestFilter::parameterName() const {
    // A group puts its negation in the name, as in "items.not.or" for a table called items; other
    // filters put it in the value.
    if (_operator == QLatin1StringView("or")) {
        const QString name = _negated ? QStringLiteral("not.or") : QStringLiteral("or");
        return _column.isEmpty() ? name : _column + QLatin1Char('.') + name;
    }
    return _column;
}

QString PostgrestFilter::parameterValue() const {
    if (_operator == QLatin1StringView("or")) {
        // Two children, done eq false and size gt 3, give (done.eq."false",size.gt."3").
        QStringList items;
        for (const auto& child : _children) {
            items.append(child.logicItem());
        }
        return QLatin1Char('(') + items.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // A negated eq on 5 gives "not.eq.5".
    return (_negated ? QStringLiteral("not.") : QString()) + _operator + QLatin1Char('.') + renderedValue(false);
}

QString PostgrestFilter::logicItem() const {
    if (_operator == QLatin1StringView("or")) {
        return (_negated ? QStringLiteral("not.or") : QStringLiteral("or")) + parameterValue();
    }
    // The column leads here, so the negation follows it: size.not.gt."3".
    return _column + (_negated ? QStringLiteral(".not.") : QStringLiteral(".")) + _operator + QLatin1Char('.') +
           renderedValue(true);
}

}  // namespace kivelo
