// Time from process start to the first painted frame: the client's root showing the login page
// (backend answers faked, so only the client's own start-up is measured) beside a bare Qt Widgets
// window. The parent starts each kind as a child process in turns and takes the median.
#include "analytics/analytics_manager.h"
#include "analytics/contextual_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "app/desktop_app.h"
#include "app/desktop_auth_gateway.h"
#include "app/desktop_screens.h"
#include "data/auth_data_source.h"
#include "app/desktop_theme.h"
#include "data/app_config_data_source.h"
#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "foundation/preference_store.h"
#include "platform/fake_url_opener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace kivelo;

namespace {

constexpr int kRounds = 15;
// What the login page's first frame may take beyond a bare window's.
constexpr int kAimAboveBareMs = 40;

class SignedOut : public DesktopAuthGateway
{
public:
    QCoro::Task<DesktopAuthState> checkAuthState() override { co_return DesktopAuthState::notLoggedIn; }
    QMetaObject::Connection onChange(QObject*, std::function<void(Change)>) override { return {}; }
    QCoro::Task<bool> hasMemberRows() override { co_return false; }
    QCoro::Task<void> logout() override { co_return; }
};

class NoRows : public AppConfigDataSource
{
public:
    QCoro::Task<std::optional<QJsonObject>> getConfig(QString) override { co_return std::nullopt; }
};

class Silent : public Analytics
{
public:
    QCoro::Task<void> log(AnalyticsEvent) override { co_return; }
    QCoro::Task<void> setCurrentScreen(QString) override { co_return; }
    QCoro::Task<void> setUserId(QString) override { co_return; }
};

// Reports the first paint of the watched widget on standard output and ends the process.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QString objectName) : _objectName(std::move(objectName)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !_seen && watched->objectName() == _objectName) {
            _seen = true;
            // After this paint has reached the backing store.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("painted\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QString _objectName;
    bool _seen = false;
};

int runBare(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FirstPaint watcher(QStringLiteral("bare"));
    app.installEventFilter(&watcher);
    QWidget window;
    window.setObjectName(QStringLiteral("bare"));
    window.resize(1200, 800);
    window.show();
    return QApplication::exec();
}

int runLogin(int argc, char* argv[])
{
    QApplication app(argc, argv);
    FirstPaint watcher(QStringLiteral("DesktopLoginPage"));
    app.installEventFilter(&watcher);
    QTemporaryDir dir;
    PreferenceStore::setFilePath(dir.filePath(QStringLiteral("prefs.json")));
    DesktopTheme::apply(false);
    auto preferences = std::make_shared<PreferencesService>();
    auto context = std::make_shared<MutableAnalyticsContext>();
    DesktopApp::Dependencies deps;
    deps.auth = std::make_shared<SignedOut>();
    deps.preferences = preferences;
    deps.versionCheckManager = std::make_shared<VersionCheckManager>(std::make_shared<NoRows>(), preferences);
    deps.urlOpener = std::make_shared<FakeUrlOpener>();
    deps.screens = DesktopScreens::withSignInScreens(AuthDataSource());
    deps.analytics = std::make_shared<AnalyticsManager>(
        std::make_shared<ContextualAnalytics>(std::make_shared<Silent>(), context), context);
    DesktopApp root(std::move(deps));
    root.resize(1200, 800);
    root.show();
    return QApplication::exec();
}

// Milliseconds from starting the child to its "painted" line; -1 on failure.
double timeChild(const QString& program, const QString& mode)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {mode});
    if (!child.waitForReadyRead(30000))
        return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return child.readAllStandardOutput().contains("painted") ? ms : -1;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return runBare(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--login")
        return runLogin(argc, argv);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> bare;
    QList<double> login;
    // One warm-up of each, then the two kinds in turns so load changes hit both alike.
    timeChild(self, QStringLiteral("--bare"));
    timeChild(self, QStringLiteral("--login"));
    for (int i = 0; i < kRounds; ++i) {
        bare << timeChild(self, QStringLiteral("--bare"));
        login << timeChild(self, QStringLiteral("--login"));
    }
    const double bareMs = median(bare);
    const double loginMs = median(login);
    const auto slowest = [](const QList<double>& values) { return *std::max_element(values.cbegin(), values.cend()); };
    QTextStream out(stdout);
    out << "process start to first painted frame, median / slowest of " << kRounds << " runs each\n";
    out << "  bare Qt Widgets window : " << QString::number(bareMs, 'f', 1) << " / "
        << QString::number(slowest(bare), 'f', 1) << " ms\n";
    out << "  login page (root)      : " << QString::number(loginMs, 'f', 1) << " / "
        << QString::number(slowest(login), 'f', 1) << " ms\n";
    // The ratio moves with the bare window alone (a faster bare start raises it at the same cost of
    // our own), so what the client adds is given in ms beside it.
    out << "  login page - bare      : " << (loginMs >= bareMs ? "+" : "") << QString::number(loginMs - bareMs, 'f', 1)
        << " ms (aim: +" << kAimAboveBareMs << " ms)\n";
    out << "  ratio                  : " << QString::number(loginMs / bareMs, 'f', 2) << "\n";
    return bareMs > 0 && loginMs > 0 ? 0 : 1;
}
