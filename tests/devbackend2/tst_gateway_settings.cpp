// The gateway's start-up settings: test mode (the credential-free /test/v1/ controls) comes from
// its flag alone, never from an environment that happens to carry the tests' settings (a shell
// that loaded a test env file, then started the stand-in for a user).
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../devbackend/server/settings.h"

namespace kivelo {

class GatewaySettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void testModeOnlyByItsFlag_data() {
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("testMode");
    QTest::newRow("neither") << QByteArray() << false << false;
    QTest::newRow("the tests' environment alone") << QByteArray("1") << false << false;
    QTest::newRow("the flag") << QByteArray() << true << true;
    QTest::newRow("both") << QByteArray("1") << true << true;
  }

  void testModeOnlyByItsFlag() {
    QFETCH(QByteArray, environment);
    QFETCH(bool, flag);
    QFETCH(bool, testMode);
    if (environment.isEmpty()) {
      qunsetenv("KIVELO_BACKEND_TEST_MODE");
    } else {
      qputenv("KIVELO_BACKEND_TEST_MODE", environment);
    }
    std::vector<std::string> args{"kivelo-devbackend", "--jwt-secret", std::string(40, 's')};
    if (flag) args.emplace_back("--test-mode");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    Settings settings;
    std::string error;
    QVERIFY2(settings.parse(int(argv.size()), argv.data(), error), error.c_str());
    qunsetenv("KIVELO_BACKEND_TEST_MODE");
    QCOMPARE(settings.testMode, testMode);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::GatewaySettingsTest)
#include "tst_gateway_settings.moc"
