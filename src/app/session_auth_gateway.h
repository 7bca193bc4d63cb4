#pragma once

#include "app/desktop_auth_gateway.h"

#include <memory>

namespace kivelo {

class PreferencesService;
class SupabaseClient;

// The sign-in machinery over the backend client's session and the saved ids, until the accounts
// screens bring their own auth manager.
class SessionAuthGateway : public DesktopAuthGateway
{
public:
    SessionAuthGateway(SupabaseClient* client, std::shared_ptr<PreferencesService> preferences);

    QCoro::Task<DesktopAuthState> checkAuthState() override;
    QMetaObject::Connection onChange(QObject* context, std::function<void(Change)> listener) override;
    QCoro::Task<bool> hasMemberRows() override;
    std::optional<QString> signInProvider() const override;
    QCoro::Task<void> logout() override;

    // The start-up answer for a session present or not and the saved ids (member id read first).
    static QCoro::Task<DesktopAuthState> stateFor(bool hasSession, std::shared_ptr<PreferencesService> preferences);

private:
    SupabaseClient* _client;
    std::shared_ptr<PreferencesService> _preferences;
};

}  // namespace kivelo
