/*
 * Defines the logging category that countedWrite warns through when a failed write's stored
 * outcome cannot be read.
 */
#include "data/counted_write.h"

namespace kivelo {

Q_LOGGING_CATEGORY(lcCountedWrites, "kivelo.data.counted")

} // namespace kivelo
