/*
 * Turns a link into a sign-in code, an error message or nothing. The address is checked first,
 * then the code, and only a link without a code in its query is searched for an error. A result
 * holds either a code or an error text, and isError tells them apart by the empty code.
 */
#include "supabase/auth_callback.h"

#include <QUrlQuery>

namespace kivelo {

namespace {

// Compares against ASCII ranges because QChar's own letter and digit tests also accept other
// scripts.
bool isCodeCharacter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_') ||
           c == QLatin1Char('.') || c == QLatin1Char('~');
}

// A form-encoded value: auth services write a space as "+", which QUrlQuery leaves as it is.
QString formValue(const QUrlQuery& query, const QString& key) {
    // Fetched still encoded so that a "+" meaning a space differs from an encoded plus: "a+b%2Bc"
    // becomes "a b+c".
    QString encoded = query.queryItemValue(key, QUrl::FullyEncoded);
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QString errorFrom(const QUrlQuery& query) {
    auto text = formValue(query, QStringLiteral("error_description"));
    if (text.isEmpty()) {
        text = formValue(query, QStringLiteral("error"));
    }
    return text.left(AuthCallback::kMaxErrorLength);
}

}  // namespace

std::optional<AuthCallback> AuthCallback::parse(const QUrl& url) {
    // A port of -1 means the link names none.
    if (!url.isValid() || url.scheme().compare(QLatin1StringView("kivelo"), Qt::CaseInsensitive) != 0 ||
        url.host().compare(QLatin1StringView("auth-callback"), Qt::CaseInsensitive) != 0 ||
        !url.userInfo().isEmpty() || url.port() != -1 || (!url.path().isEmpty() && url.path() != QLatin1StringView("/"))) {
        return std::nullopt;
    }
    const QUrlQuery query(url);
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));

    const auto codes = query.allQueryItemValues(QStringLiteral("code"), QUrl::FullyDecoded);
    if (codes.size() > 1) {
        return std::nullopt;
    }
    if (codes.size() == 1) {
        const auto& code = codes.first();
        // An empty code must not get through, since isError would take it for an error.
        if (code.isEmpty() || code.size() > kMaxCodeLength || !std::all_of(code.begin(), code.end(), isCodeCharacter)) {
            return std::nullopt;
        }
        if (query.hasQueryItem(QStringLiteral("error")) || query.hasQueryItem(QStringLiteral("error_description"))) {
            return std::nullopt;
        }
        return AuthCallback(code, {});
    }
    // The query wins; the fragment is read only when the query has no error item.
    for (const auto* source : {&query, &fragment}) {
        if (source->hasQueryItem(QStringLiteral("error")) || source->hasQueryItem(QStringLiteral("error_description"))) {
            auto text = errorFrom(*source);
            return AuthCallback({}, text.isEmpty() ? QStringLiteral("The sign-in failed.") : text);
        }
    }
    return std::nullopt;
}

}  // namespace kivelo
