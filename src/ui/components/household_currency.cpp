#include "ui/components/household_currency.h"

#include <QHash>

#include <algorithm>

namespace kivelo {

HouseholdCurrency &HouseholdCurrency::instance() {
    static HouseholdCurrency currency;
    return currency;
}

void HouseholdCurrency::setCode(const QString &code) {
    // The column is free text: anything but three letters keeps the default.
    const QString normalized = code.trimmed().toUpper();
    const bool valid = normalized.size() == 3 && std::all_of(normalized.cbegin(), normalized.cend(),
                                                             [](QChar c) { return c >= u'A' && c <= u'Z'; });
    const QString next = valid ? normalized : QStringLiteral("JPY");
    if (next == _code) return;
    _code = next;
    emit changed();
}

QString HouseholdCurrency::symbolOf(const QString &code) {
    // The signs as written in the household's own country; the same in every interface language,
    // so an amount reads the same for every member.
    static const QHash<QString, QString> signs{
        {QStringLiteral("JPY"), QStringLiteral("¥")},   {QStringLiteral("USD"), QStringLiteral("$")},
        {QStringLiteral("EUR"), QStringLiteral("€")},   {QStringLiteral("GBP"), QStringLiteral("£")},
        {QStringLiteral("CNY"), QStringLiteral("¥")},   {QStringLiteral("KRW"), QStringLiteral("₩")},
        {QStringLiteral("INR"), QStringLiteral("₹")},   {QStringLiteral("TWD"), QStringLiteral("NT$")},
        {QStringLiteral("RUB"), QStringLiteral("₽")},   {QStringLiteral("TRY"), QStringLiteral("₺")},
        {QStringLiteral("BRL"), QStringLiteral("R$")},  {QStringLiteral("IDR"), QStringLiteral("Rp")},
        {QStringLiteral("EGP"), QStringLiteral("E£")},  {QStringLiteral("CAD"), QStringLiteral("CA$")},
        {QStringLiteral("AUD"), QStringLiteral("A$")},  {QStringLiteral("HKD"), QStringLiteral("HK$")},
    };
    const auto it = signs.constFind(code);
    return it != signs.constEnd() ? *it : code + QLatin1Char(' ');
}

} // namespace kivelo
