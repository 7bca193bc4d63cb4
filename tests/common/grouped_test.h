#pragma once

// The test classes of one test folder share one executable (one link instead of one per class);
// CTest runs each class in a process of its own, passing its name as the first argument. The
// QtTest headers of the tests resolve to the small wrappers in qtest_shim/, which include Qt's
// header and then grouped_test_macros.h: QTEST_MAIN and its variants become a registration with
// that runner.

namespace kivelo::test {

enum class TestApplication { none, core, gui, widgets };

using TestRun = int (*)(int argc, char** argv);
using TestInitMain = void (*)();

// Adds one test class to the runner of this executable; the result only gives the call a place.
int registerTestClass(const char* name, TestApplication application, TestInitMain initMain, TestRun run);

// The application QTEST_MAIN creates, given the Qt modules the test links.
#if defined(QT_WIDGETS_LIB)
inline constexpr TestApplication kMainApplication = TestApplication::widgets;
#elif defined(QT_GUI_LIB)
inline constexpr TestApplication kMainApplication = TestApplication::gui;
#else
inline constexpr TestApplication kMainApplication = TestApplication::core;
#endif

}  // namespace kivelo::test
