#pragma once

#include <QObject>
#include <QString>

namespace kivelo {

// The currency of the household shown (its `currency_code`), in which every amount of money is
// written: the household page, its dialogs and the dashboard show one amount in one currency.
// The desktop layout sets it once it has read the group; screens that show money follow
// `changed`. Until then, and for a code without a known sign, the group's default, the yen.
class HouseholdCurrency : public QObject {
    Q_OBJECT

public:
    static HouseholdCurrency &instance();

    QString code() const { return _code; }
    // The sign written before amounts: "¥", "$", "€"; a code without a known sign is written as
    // the code and a space ("CHF ").
    QString symbol() const { return symbolOf(_code); }
    void setCode(const QString &code);

    static QString symbolOf(const QString &code);

signals:
    void changed();

private:
    QString _code = QStringLiteral("JPY");
};

} // namespace kivelo
