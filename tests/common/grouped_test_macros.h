// No include guard on purpose: Qt's headers include each other, so a wrapper may be reached while
// Qt's qtest.h is still half read; the wrapper reached last (the outermost) defines the macros
// after Qt has defined its own.

#include "common/grouped_test.h"

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN

// Test files are compiled in batches: each registration needs a name of its own.
#define KIVELO_TEST_CONCAT_(a, b) a##b
#define KIVELO_TEST_CONCAT(a, b) KIVELO_TEST_CONCAT_(a, b)

#define KIVELO_REGISTER_TEST_CLASS(TestObject, application)                                                  \
    namespace {                                                                                             \
    [[maybe_unused]] const int KIVELO_TEST_CONCAT(kiveloTestClassRegistration, __COUNTER__) =                 \
        ::kivelo::test::registerTestClass(                                                                  \
        #TestObject, application, [] { QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); }, \
        [](int argc, char** argv) {                                                                         \
            TestObject tc;                                                                                  \
            QTEST_SET_MAIN_SOURCE_PATH                                                                      \
            return QTest::qExec(&tc, argc, argv);                                                           \
        });                                                                                                 \
    }

#define QTEST_MAIN(TestObject) KIVELO_REGISTER_TEST_CLASS(TestObject, ::kivelo::test::kMainApplication)
#define QTEST_GUILESS_MAIN(TestObject) KIVELO_REGISTER_TEST_CLASS(TestObject, ::kivelo::test::TestApplication::core)
#define QTEST_APPLESS_MAIN(TestObject) KIVELO_REGISTER_TEST_CLASS(TestObject, ::kivelo::test::TestApplication::none)
