// The root's first frame and the fonts: the icon font is added before the first screen lays out
// text, so the first frame never makes Qt drop and look up again the fonts it has loaded. A class of
// its own: the icon font is added once per process.
#include "analytics/analytics_manager.h"
#include "analytics/contextual_analytics.h"
#include "analytics/mutable_analytics_context.h"
#include "app/desktop_app.h"
#include "app/desktop_theme.h"
#include "data/auth_data_source.h"
#include "data/preferences_service.h"
#include "data/version_check_manager.h"
#include "design_system/material_icon.h"
#include "fake_app_config_data_source.h"
#include "fake_auth_gateway.h"
#include "foundation/preference_store.h"
#include "platform/fake_url_opener.h"
#include "recording_analytics.h"
#include "ui/auth/desktop_login_page.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kivelo;

class StartupFontsTest : public QObject
{
    Q_OBJECT

private slots:
    void firstFrameAddsNoFont()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PreferenceStore::setFilePath(dir.filePath(QStringLiteral("prefs.json")));
        DesktopTheme::apply(false);
        auto preferences = std::make_shared<PreferencesService>();
        auto context = std::make_shared<MutableAnalyticsContext>();
        DesktopApp::Dependencies deps;
        deps.auth = std::make_shared<FakeAuthGateway>(preferences);
        deps.preferences = preferences;
        deps.versionCheckManager =
            std::make_shared<VersionCheckManager>(std::make_shared<FakeAppConfigDataSource>(), preferences);
        deps.urlOpener = std::make_shared<FakeUrlOpener>();
        deps.analytics = std::make_shared<AnalyticsManager>(
            std::make_shared<ContextualAnalytics>(std::make_shared<RecordingAnalytics>(), context), context);
        deps.screens.loginPage = [](QWidget* parent) -> QWidget* { return new DesktopLoginPage(AuthDataSource(), parent); };

        DesktopApp root(std::move(deps));
        // From here on (the login page is built, laid out and drawn with its window buttons'
        // icons) no font may be added.
        QSignalSpy added(qApp, &QGuiApplication::fontDatabaseChanged);
        root.resize(1200, 800);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QTRY_COMPARE(root.currentScreen() ? root.currentScreen()->objectName() : QString(),
                     QStringLiteral("DesktopLoginPage"));
        QVERIFY(!root.grab().isNull());
        QCOMPARE(added.count(), 0);
        // The icons are drawn in the icon font.
        QCOMPARE(QFontInfo(MaterialIcon::font(16)).family(), QStringLiteral("Material Icons"));
    }
};

QTEST_MAIN(StartupFontsTest)
#include "startup_fonts_test.moc"
