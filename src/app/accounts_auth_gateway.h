#pragma once

#include "app/desktop_auth_gateway.h"
#include "data/auth_data_source.h"
#include "ui/auth/desktop_auth_manager.h"

#include <memory>

namespace kivelo {

class SupabaseClient;

// The root's sign-in machinery: the accounts' auth manager for the start-up check and the event
// stream, and their auth data source for the member rows and the sign-out.
class AccountsAuthGateway : public DesktopAuthGateway
{
public:
    AccountsAuthGateway(SupabaseClient* client, PreferencesService preferences);

    QCoro::Task<DesktopAuthState> checkAuthState() override;
    QMetaObject::Connection onChange(QObject* context, std::function<void(Change)> listener) override;
    QCoro::Task<bool> hasMemberRows() override;
    QCoro::Task<void> logout() override;

    AuthDataSource authDataSource() const { return _authDataSource; }

private:
    SupabaseClient* _client;
    std::unique_ptr<DesktopAuthManager> _manager;
    AuthDataSource _authDataSource;
};

}  // namespace kivelo
