// Qt's own header, then the grouped runner's QTEST_MAIN (see common/grouped_test.h).
#include_next <QtTest/qtest.h>
#include "common/grouped_test_macros.h"
