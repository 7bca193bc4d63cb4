#pragma once

#include "reactive/retry_policy.h"

#include <memory>

class QWidget;

namespace kivelo {

class DesktopApp;
class MainWindowController;
class ProviderContainer;
class SupabaseClient;
class SystemThemeProbe;
class ThemeModeBinding;
class UrlOpener;

// The client as it runs once the start-up services are there (backend client with its session,
// texts, locale): the state container, the theme binding, the root with its sign-in screens, the
// desktop layout with every page, and the window around it. main.cpp builds one after its
// start-up; the journey tests build the same over a signed-in test backend.
class DesktopClient
{
public:
    struct Services
    {
        // The process-wide backend client, already initialised (a stored session restored).
        SupabaseClient* supabase = nullptr;
        // The desktop's light or dark preference for the "system" theme mode; kept by the caller.
        SystemThemeProbe* systemTheme = nullptr;
        std::shared_ptr<UrlOpener> urlOpener;
        // How failed reads are retried: the standard backoff; a test of a long outage shortens it
        // so that every window is spent in a moment.
        RetryPolicy readRetry = RetryPolicy::standard();
    };

    explicit DesktopClient(Services services);
    ~DesktopClient();
    DesktopClient(const DesktopClient&) = delete;
    DesktopClient& operator=(const DesktopClient&) = delete;

    ProviderContainer& container() const { return *_container; }
    DesktopApp* root() const { return _root.get(); }

    // Sizes the frameless window, then shows, raises and focuses it.
    void show();

private:
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<ThemeModeBinding> _theme;
    std::unique_ptr<DesktopApp> _root;
    std::unique_ptr<MainWindowController> _window;
};

}  // namespace kivelo
