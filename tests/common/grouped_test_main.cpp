// The runner of a test folder's executable: `<executable> <TestClass> [QtTest options]` runs one
// class, as its own QTEST_MAIN would; without a class it lists the classes it holds.

#include "common/grouped_test.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kivelo::test {

namespace {

struct TestClass {
    TestApplication application;
    TestInitMain initMain;
    TestRun run;
};

std::map<std::string, TestClass>& testClasses() {
    static std::map<std::string, TestClass> classes;
    return classes;
}

}  // namespace

int registerTestClass(const char* name, TestApplication application, TestInitMain initMain, TestRun run) {
    const bool added = testClasses().emplace(name, TestClass{application, initMain, run}).second;
    if (!added) {
        std::fprintf(stderr, "test class %s is registered twice\n", name);
        std::abort();
    }
    return 0;
}

}  // namespace kivelo::test

int main(int argc, char* argv[]) {
    using namespace kivelo::test;
    const auto found = argc > 1 ? testClasses().find(argv[1]) : testClasses().end();
    if (found == testClasses().end()) {
        std::fprintf(stderr, "usage: %s <test class> [QtTest options]\ntest classes:\n", argv[0]);
        for (const auto& [name, entry] : testClasses()) {
            std::fprintf(stderr, "  %s\n", name.c_str());
        }
        return argc > 1 ? 2 : 0;
    }
    // The class name is the runner's own argument; QtTest sees the rest.
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + 2, argv + argc);
    args.push_back(nullptr);
    int testArgc = argc - 1;
    char** testArgv = args.data();

    const TestClass& test = found->second;
    // A run may set the client's clock (KIVELO_TEST_CLOCK) to an hour where days differ by zone.
    kivelo::AppClock::applyTestSetting();
    test.initMain();
    std::unique_ptr<QCoreApplication> app;
    switch (test.application) {
    case TestApplication::widgets:
        app = std::make_unique<QApplication>(testArgc, testArgv);
        break;
    case TestApplication::gui:
        app = std::make_unique<QGuiApplication>(testArgc, testArgv);
        break;
    case TestApplication::core:
        app = std::make_unique<QCoreApplication>(testArgc, testArgv);
        break;
    case TestApplication::none:
        break;
    }
    if (app) {
        app->setAttribute(Qt::AA_Use96Dpi, true);
    }
    return test.run(testArgc, testArgv);
}
