#include "app/desktop_app.h"
#include "app/desktop_theme.h"
#include "app/accounts_auth_gateway.h"
#include "app/desktop_screens.h"
#include "data/auto_updater_service.h"
#include "data/preferences_service.h"
#include "design_system/app_font.h"
#include "design_system/app_style.h"
#include "foundation/build_config.h"
#include "foundation/constants.h"
#include "foundation/core/exception.h"
#include "foundation/flavor.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "platform/desktop_system_theme_probe.h"
#include "platform/desktop_url_opener.h"
#include "platform/main_window_controller.h"
#include "platform/single_instance_deep_link_channel.h"
#include "platform/system_secret_store.h"
#include "platform/time_zone_service.h"
#include "platform/url_scheme_registrar.h"
#include "reactive/launch.h"
#include "reactive/provider_container.h"
#include "ui/layout/desktop_layout.h"
#include "ui/layout/page_placeholder.h"
#include "ui/page/desktop_household_page.h"
#include "ui/page/desktop_note_page.h"
#include "ui/page/desktop_meal_page.h"
#include "ui/page/desktop_shopping_page.h"
#include "ui/page/desktop_album_page.h"
#include "ui/page/desktop_dashboard_page.h"
#include "ui/page/desktop_calendar_page.h"
#include "ui/page/desktop_chore_page.h"
#include "ui/page/desktop_mood_page.h"
#include "ui/page/desktop_todo_page.h"
#include "state/dashboard/dashboard_moods.h"
#include "state/note/note_state.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "ui/settings/theme_mode_binding.h"
#include "ui/update/update_prompt_dialogs.h"
#include "ui/update/update_saved_dialog.h"
#include "supabase/supabase_client.h"
#include "widgets/window_edge_resizer.h"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimer>

#include <memory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcStartUp, "kivelo.startup")

// What the start-up creates and the running client keeps until the end.
struct Session
{
    std::unique_ptr<SingleInstanceDeepLinkChannel> deepLinks;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<DesktopSystemThemeProbe> systemTheme;
    std::unique_ptr<ThemeModeBinding> theme;
    std::unique_ptr<TranslationProvider> translations;
    std::unique_ptr<SupabaseClient> supabase;
    std::unique_ptr<DesktopApp> root;
    std::unique_ptr<MainWindowController> window;
};

void registerUrlScheme()
{
    // The registration points the scheme at the executable that runs now; a failure costs the
    // browser sign-in hand-back, not the start.
    try {
        UrlSchemeRegistrar::forThisPlatform()->registerScheme();
    } catch (const std::exception& error) {
        qCWarning(lcStartUp).noquote() << "Registering the link scheme failed:" << Exception::textOf(error);
    }
}

QCoro::Task<void> startUp(Session* session)
{
    registerUrlScheme();
    Constants::setFlavor(startFlavor());

    // Local-time calculations use the app's fixed zone whatever the machine's own.
    const QTimeZone zone = TimeZoneService::current().localZone();
    if (!zone.isValid())
        qCWarning(lcStartUp) << "The app's time zone is not available";

    co_await LocaleSettings::instance().useDeviceLocale();
    session->translations = std::make_unique<TranslationProvider>(LocaleSettings::instance());
    QLocale::setDefault(session->translations->qLocale());

    const Constants& constants = Constants::instance();
    const QUrl supabaseUrl(constants.supabaseUrl());
    session->supabase = std::make_unique<SupabaseClient>(supabaseUrl, constants.supabaseAnonKey(),
                                                         std::make_shared<SystemSecretStore>(),
                                                         std::make_shared<DesktopUrlOpener>());
    SupabaseClient::setInstance(session->supabase.get());
    try {
        // A stored session is the current one when this returns; its refresh runs on its own.
        co_await session->supabase->initialize(session->deepLinks.get());
    } catch (const std::exception& error) {
        qCWarning(lcStartUp).noquote() << "Backend client set-up failed:" << Exception::textOf(error);
    }

    AutoUpdaterService::setKeptUpdateNotice([](const QString& file, const QString& version) {
        auto* dialog = new UpdateSavedDialog(file, version, QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });

    // Failed reads retry with backoff everywhere (a row that does not fit its record never does).
    ProviderContainer::Options containerOptions;
    containerOptions.defaultRetry = RetryPolicy::standard();
    session->container = std::make_unique<ProviderContainer>(containerOptions);
    // The stored theme mode applies at once; later changes fade over 200 ms. The probe looks at
    // the platform's palette before the binding replaces it with ours.
    session->systemTheme = DesktopSystemThemeProbe::forThisDesktop();
    DesktopSystemThemeProbe* systemTheme = session->systemTheme.get();
    session->theme = std::make_unique<ThemeModeBinding>(
        *session->container, [systemTheme] { return systemTheme->prefersDark(); },
        [](bool dark) { DesktopTheme::apply(dark); });
    QObject::connect(systemTheme, &SystemThemeProbe::changed, session->theme.get(),
                     &ThemeModeBinding::systemThemeChanged);
    auto preferences = std::make_shared<PreferencesService>();
    DesktopApp::Dependencies dependencies;
    dependencies.container = session->container.get();
    auto auth = std::make_shared<AccountsAuthGateway>(session->supabase.get(), PreferencesService());
    dependencies.screens = DesktopScreens::withSignInScreens(auth->authDataSource());
    ProviderContainer* container = session->container.get();
    // The dashboard's mood card records a mood with the journal's own form.
    container->set(dashboardMoodRecorderProvider,
                   [](ProviderContainer& c, QWidget* over) { showMoodFormDialog(c, over); });
    dependencies.screens.desktopLayout = [container](std::function<void()> onLogout,
                                                     std::function<void()> onGroupSwitch, QWidget* parent) {
        DesktopLayout::Services services;
        services.buildPage = [container](DesktopPage page, DesktopLayout*) -> QWidget* {
            if (page == DesktopPage::todo)
                return new DesktopTodoPage(*container);
            if (page == DesktopPage::household)
                return new DesktopHouseholdPage(*container);
            if (page == DesktopPage::note)
                return new DesktopNotePage(*container);
            if (page == DesktopPage::meal)
                return new DesktopMealPage(*container);
            if (page == DesktopPage::shopping) return new DesktopShoppingPage(*container);
            if (page == DesktopPage::album) return new DesktopAlbumPage(*container);
            if (page == DesktopPage::dashboard) return new DesktopDashboardPage(*container);
            if (page == DesktopPage::calendar) {
                auto* calendar = new DesktopCalendarPage(*container);
                calendar->openEventDialogsOnRequest();
                return calendar;
            }
            if (page == DesktopPage::chore) {
                auto* chores = new DesktopChorePage(*container);
                chores->openAddDialogOnRequest();
                return chores;
            }
            if (page == DesktopPage::mood) return new DesktopMoodPage(*container);
            return new PagePlaceholder(page);
        };
        // A note link from another page: the layout has switched to the note page; the page opens it.
        services.selectNote = [container](const QString& noteId) { openNoteFromLink(*container, noteId); };
        return new DesktopLayout(*container, std::move(onLogout), std::move(onGroupSwitch), std::move(services),
                                 parent);
    };
    dependencies.auth = auth;
    dependencies.preferences = preferences;
    dependencies.urlOpener = std::make_shared<DesktopUrlOpener>();
    session->root = std::make_unique<DesktopApp>(std::move(dependencies));
    session->window = std::make_unique<MainWindowController>(session->root.get());
    session->window->prepare();
    // Every screen of the frameless window resizes from its edges and corners.
    new WindowEdgeResizer(session->root.get());
    session->window->showAndFocus();

    // The updater reads the feed (and may find a download) over the network: it starts only once
    // the window is up, and it never holds up a frame. It asks before downloading in the
    // background, and before an installer that ends the client, what is open may be left.
    DesktopApp* root = session->root.get();
    AutoUpdaterService::setUpdatePrompt(std::make_shared<UpdatePromptDialogs>(
        [root]() -> QWidget* { return root; },
        [root]() -> QCoro::Task<bool> {
            QPointer<DesktopLayout> layout = root->findChild<DesktopLayout*>();
            if (!layout)
                co_return true;
            co_return co_await layout->mayLeavePage();
        }));
    QTimer::singleShot(0, root, [] { launch(AutoUpdaterService::instance().init(), QStringLiteral("updater")); });
}

}  // namespace

}  // namespace kivelo

int main(int argc, char* argv[])
{
    using namespace kivelo;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("kivelo Desktop"));
    QApplication::setApplicationVersion(QString::fromUtf8(build_config::kAppVersion));
    // Thin themed scroll bars everywhere (sidebar, dialogs, pages).
    AppStyle::install();
    AppFont::install();

    Session session;
    session.deepLinks = std::make_unique<SingleInstanceDeepLinkChannel>();
    // A second start hands its link to the running client and ends.
    if (session.deepLinks->handOverToRunningInstance(QApplication::arguments()))
        return 0;
    if (!session.deepLinks->listen())
        qCWarning(lcStartUp) << "Links from later starts cannot be received";
    session.deepLinks->acceptStartArguments(QApplication::arguments());

    QTimer::singleShot(0, &app, [&session] { launch(startUp(&session), QStringLiteral("start-up")); });
    const int result = QApplication::exec();
    session.root.reset();
    SupabaseClient::setInstance(nullptr);
    return result;
}
