#include "model/core/household/balance_history.h"

#include "foundation/core/record_fields.h"

namespace kivelo {

namespace {

using F = BalanceHistory::Fields;
using record::Read;

const auto kFields = record::describe<F>(
    "BalanceHistory",
    record::field("balanceDate", &F::balanceDate, "balance_date", Read::required),
    record::field("totalIncome", &F::totalIncome, "total_income", Read::required),
    record::field("totalExpense", &F::totalExpense, "total_expense", Read::required),
    record::field("netBalance", &F::netBalance, "net_balance", Read::required));

} // namespace

BalanceHistory::BalanceHistory(Fields fields) : _f(std::move(fields)) {}

BalanceHistory BalanceHistory::fromJson(const QJsonObject &json) { return BalanceHistory(kFields.readNamed(json)); }
OrderedJsonObject BalanceHistory::toJson() const { return kFields.toJson(_f); }
QString BalanceHistory::toString() const { return kFields.toString(_f); }
bool BalanceHistory::operator==(const BalanceHistory &other) const { return kFields.equal(_f, other._f); }
size_t qHash(const BalanceHistory &value, size_t seed) { return kFields.hash(value.fields(), seed); }

} // namespace kivelo
