/*
 * Turns the problems collected by a list read into warnings, one per row, under the category
 * defined here.
 */
#include "data/listed_rows.h"

namespace kivelo {

Q_LOGGING_CATEGORY(lcListedRows, "kivelo.data.rows")

void logLeftOutRows(const char *what, const QStringList &problems) {
    for (const QString &problem : problems) {
        qCWarning(lcListedRows).noquote() << "left out an unreadable" << what << "row:" << problem;
    }
}

} // namespace kivelo
