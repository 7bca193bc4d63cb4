#include "app/desktop_app.h"
#include "app/desktop_client.h"
#include "data/auto_updater_service.h"
#include "design_system/app_look.h"
#include "foundation/build_config.h"
#include "foundation/constants.h"
#include "foundation/core/allocator.h"
#include "foundation/core/exception.h"
#include "foundation/flavor.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "platform/desktop_system_theme_probe.h"
#include "platform/desktop_url_opener.h"
#include "platform/single_instance_deep_link_channel.h"
#include "platform/system_secret_store.h"
#include "platform/time_zone_service.h"
#include "platform/url_scheme_registrar.h"
#include "reactive/launch.h"
#include "ui/layout/desktop_layout.h"
#include "ui/update/update_prompt_dialogs.h"
#include "ui/update/update_saved_dialog.h"
#include "supabase/supabase_client.h"

#include <QApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcStartUp, "kivelo.startup")

// What the start-up creates and the running client keeps until the end.
struct Session
{
    std::unique_ptr<SingleInstanceDeepLinkChannel> deepLinks;
    std::unique_ptr<DesktopSystemThemeProbe> systemTheme;
    std::unique_ptr<TranslationProvider> translations;
    std::unique_ptr<SupabaseClient> supabase;
    std::unique_ptr<DesktopClient> client;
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

    // Local-time calculations use the household's fixed zone whatever the machine's own, which the
    // client leaves as it is for the programs it starts (browser, installer).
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
    // The updater asks over the root window, once it is there, and before an installer that ends
    // the client, whether what is open may be left.
    AutoUpdaterService::setUpdatePrompt(std::make_shared<UpdatePromptDialogs>(
        [session]() -> QWidget* { return session->client ? session->client->root() : nullptr; },
        [session]() -> QCoro::Task<bool> {
            DesktopApp* root = session->client ? session->client->root() : nullptr;
            QPointer<DesktopLayout> layout = root != nullptr ? root->findChild<DesktopLayout*>() : nullptr;
            if (!layout)
                co_return true;
            co_return co_await layout->mayLeavePage();
        }));
    // The feed and the hourly schedule are set at once; the one background check then reads the
    // feed (and may download) over the network on its own, so the screens do not wait for it.
    launch(AutoUpdaterService::instance().init(), QStringLiteral("updater"));

    // The probe looks at the platform's palette before the client's theme replaces it.
    session->systemTheme = DesktopSystemThemeProbe::forThisDesktop();
    DesktopClient::Services services;
    services.supabase = session->supabase.get();
    services.systemTheme = session->systemTheme.get();
    services.urlOpener = std::make_shared<DesktopUrlOpener>();
    session->client = std::make_unique<DesktopClient>(std::move(services));
    session->client->show();
}

}  // namespace

}  // namespace kivelo

int main(int argc, char* argv[])
{
    using namespace kivelo;
    Allocator::fixReturnThresholds();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kivelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("kivelo Desktop"));
    QApplication::setApplicationVersion(QString::fromUtf8(build_config::kAppVersion));
    AppLook::install();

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
    session.client.reset();
    SupabaseClient::setInstance(nullptr);
    return result;
}
