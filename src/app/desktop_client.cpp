#include "app/desktop_client.h"

#include "app/accounts_auth_gateway.h"
#include "app/desktop_app.h"
#include "app/desktop_pages.h"
#include "app/desktop_screens.h"
#include "app/desktop_theme.h"
#include "data/preferences_service.h"
#include "platform/main_window_controller.h"
#include "platform/system_theme_probe.h"
#include "platform/url_opener.h"
#include "reactive/provider_container.h"
#include "state/dashboard/dashboard_moods.h"
#include "state/note/note_state.h"
#include "ui/layout/desktop_layout.h"
#include "ui/settings/theme_mode_binding.h"
#include "ui/widget/mood/mood_form_dialog.h"
#include "widgets/window_edge_resizer.h"

namespace kivelo {

namespace {

DesktopScreens screensOver(ProviderContainer* container, const AuthDataSource& authDataSource)
{
    DesktopScreens screens = DesktopScreens::withSignInScreens(authDataSource);
    screens.desktopLayout = [container](std::function<void()> onLogout, std::function<void()> onGroupSwitch,
                                        QWidget* parent) {
        DesktopLayout::Services services;
        services.buildPage = [container](DesktopPage page, DesktopLayout*) {
            return buildDesktopPage(*container, page);
        };
        // A note link from another page: the layout has switched to the note page; the page opens it.
        services.selectNote = [container](const QString& noteId) { openNoteFromLink(*container, noteId); };
        return new DesktopLayout(*container, std::move(onLogout), std::move(onGroupSwitch), std::move(services),
                                 parent);
    };
    return screens;
}

}  // namespace

DesktopClient::DesktopClient(Services services)
{
    // Failed reads retry with backoff everywhere (a row that does not fit its record never does).
    ProviderContainer::Options containerOptions;
    containerOptions.defaultRetry = services.readRetry;
    _container = std::make_unique<ProviderContainer>(containerOptions);

    // The stored theme mode applies at once; later changes fade over 200 ms. The probe looked at
    // the platform's palette before the binding replaces it with ours.
    SystemThemeProbe* systemTheme = services.systemTheme;
    _theme = std::make_unique<ThemeModeBinding>(
        *_container, [systemTheme] { return systemTheme != nullptr && systemTheme->prefersDark(); },
        [](bool dark) { DesktopTheme::apply(dark); });
    if (systemTheme != nullptr)
        QObject::connect(systemTheme, &SystemThemeProbe::changed, _theme.get(), &ThemeModeBinding::systemThemeChanged);

    // The dashboard's mood card records a mood with the journal's own form.
    _container->set(dashboardMoodRecorderProvider,
                    [](ProviderContainer& c, QWidget* over) { showMoodFormDialog(c, over); });

    auto auth = std::make_shared<AccountsAuthGateway>(services.supabase, PreferencesService());
    DesktopApp::Dependencies dependencies;
    dependencies.container = _container.get();
    dependencies.screens = screensOver(_container.get(), auth->authDataSource());
    dependencies.auth = auth;
    dependencies.preferences = std::make_shared<PreferencesService>();
    dependencies.urlOpener = std::move(services.urlOpener);
    _root = std::make_unique<DesktopApp>(std::move(dependencies));
    _window = std::make_unique<MainWindowController>(_root.get());
    // Every screen of the frameless window resizes from its edges and corners.
    new WindowEdgeResizer(_root.get());
}

DesktopClient::~DesktopClient()
{
    // The window and its pages go before the state they watch.
    _window.reset();
    _root.reset();
    _theme.reset();
}

void DesktopClient::show()
{
    _window->prepare();
    _window->showAndFocus();
}

}  // namespace kivelo
