#include "model/core/household/balance_history.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using BalanceHistoryFields = BalanceHistory::Fields;
using record::Read;

const auto kBalanceHistoryFields = record::describe<BalanceHistoryFields>(
    "BalanceHistory",
    record::field("balanceDate", &BalanceHistoryFields::balanceDate, "balance_date", Read::required),
    record::field("totalIncome", &BalanceHistoryFields::totalIncome, "total_income", Read::required),
    record::field("totalExpense", &BalanceHistoryFields::totalExpense, "total_expense", Read::required),
    record::field("netBalance", &BalanceHistoryFields::netBalance, "net_balance", Read::required));

} // namespace

BalanceHistory::BalanceHistory(Fields fields) : _f(std::move(fields)) {}

BalanceHistory BalanceHistory::fromJson(const QJsonObject &json) { return BalanceHistory(kBalanceHistoryFields.readNamed(json)); }
OrderedJsonObject BalanceHistory::toJson() const { return kBalanceHistoryFields.toJson(_f); }
QString BalanceHistory::toString() const { return kBalanceHistoryFields.toString(_f); }
bool BalanceHistory::operator==(const BalanceHistory &other) const { return kBalanceHistoryFields.equal(_f, other._f); }
size_t qHash(const BalanceHistory &value, size_t seed) { return kBalanceHistoryFields.hash(value.fields(), seed); }

} // namespace kivelo
