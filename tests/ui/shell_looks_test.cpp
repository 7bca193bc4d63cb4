// Pictures of the app shell's screens in each look (light, dark, Arabic), with the application
// palette of the theme in force as the client sets it: the desktop layout (title bar, sidebar,
// divider, backdrop), the login and group list pages, the member list dialog, the household page
// with its entry buttons, and a page that cannot reach the backend (the error view).

#include "app/desktop_theme.h"
#include "common/demo_ids.h"
#include "common/screenshot_variants.h"
#include "common/signed_in_backend.h"
#include "data/auth_data_source.h"
#include "reactive/provider_container.h"
#include "ui/auth/desktop_group_list_page.h"
#include "ui/auth/desktop_login_page.h"
#include "ui/components/error_view.h"
#include "ui/components/member_list_dialog.h"
#include "ui/layout/desktop_layout.h"
#include "ui/page/desktop_household_page.h"
#include "widgets/progress_ring.h"

#include <QtTest>

#include <algorithm>
#include <memory>

using namespace kivelo;
using namespace kivelo::test;
using namespace Qt::StringLiterals;

// Walks through the shell's screens once per look, saving a picture of each under a name that ends
// in the look's suffix. Each screen lives in its own block, so it is destroyed before the next is
// built, and each is waited for before it is grabbed. The backend is created once and signed in
// again for every row, ahead of the screens that load data. The look is application-wide state,
// applied before the first widget is built and undone after each row.
class ShellLooksTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString error;
        _backend = std::make_unique<SignedInBackend>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
    }

    // Qt Test runs this after every data row, also when a check returned early, so a dark row
    // cannot colour the one after it.
    void cleanup() {
        DesktopTheme::apply(false);
        AppTheme::instance().setColors(std::nullopt);
    }

    void screenshots_data() { addScreenshotVariantRows(); }
    void screenshots() {
        const ScreenshotVariant variant;
        // Without a target directory the row is skipped before the look is changed or anyone signs
        // in.
        if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
        // qData hands back an untyped pointer to the row's "dark" value, so the cast must name the
        // same type as the column, bool.
        const bool dark = *static_cast<const bool *>(QTest::qData("dark", qMetaTypeId<bool>()));
        DesktopTheme::apply(dark);
        const auto save = [&](QWidget *widget, const QString &name) {
            // QVERIFY returns from this lambda only: a picture that fails to save marks the row as
            // failed, but the later screens are still grabbed.
            QVERIFY(widget->grab().save(variant.dir() + u'/' + name + u'_' + variant.suffix() + u".png"_s));
        };
        _backend->signIn(u"alice@kivelo.test"_s, demo::kSato, demo::kAliceInSato);

        {
            ProviderContainer container;
            // The layout is destroyed before the container declared above it. Both callbacks are
            // empty, as nothing here triggers them for a result.
            DesktopLayout layout(container, [] {}, [] {});
            layout.resize(1100, 700);
            layout.show();
            QTRY_VERIFY(layout.currentGroup().has_value());
            save(&layout, u"shell_layout"_s);
        }
        {
            DesktopLoginPage login{AuthDataSource()};
            login.resize(1000, 700);
            login.show();
            QVERIFY(QTest::qWaitForWindowExposed(&login));
            save(&login, u"shell_login"_s);
        }
        {
            DesktopGroupListPage groups([](const Group &, const QString &) {}, [] {});
            groups.resize(1000, 700);
            groups.show();
            QTRY_VERIFY(!groups.isLoading());
            save(&groups, u"shell_group_list"_s);
        }
        {
            QWidget window;
            window.resize(900, 600);
            window.setAutoFillBackground(true);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window is the dialog's parent and deletes it, so no delete is needed here.
            auto *members = new MemberListDialog(&window);
            // The test goes on after this call and polls the loading state itself.
            members->open();
            QTRY_VERIFY(!members->isLoading());
            QTest::qWait(100); // the pictures of the tiles arrive
            save(&window, u"shell_member_list"_s);
            members->reject();
        }
        {
            ProviderContainer container;
            DesktopHouseholdPage household(container);
            household.resize(1100, 700);
            household.show();
            const auto loading = [&household] {
                // Looked up again on every poll, so rings created or removed during the load are
                // taken into account. With no rings at all, any_of gives false and the page counts
                // as loaded.
                const QList<ProgressRing *> rings = household.findChildren<ProgressRing *>();
                return std::any_of(rings.cbegin(), rings.cend(), [](ProgressRing *ring) { return ring->isVisible(); });
            };
            QTRY_VERIFY_WITH_TIMEOUT(!loading(), 15000);
            save(&household, u"shell_household"_s);
        }
        {
            // The message is handed in directly, so this picture needs no failing request.
            ErrorView error(u"Exception: Failed to load todos"_s);
            error.resize(600, 400);
            error.setAutoFillBackground(true);
            error.show();
            QVERIFY(QTest::qWaitForWindowExposed(&error));
            save(&error, u"shell_error_view"_s);
        }
    }

private:
    std::unique_ptr<SignedInBackend> _backend;
};

QTEST_MAIN(ShellLooksTest)
#include "shell_looks_test.moc"
