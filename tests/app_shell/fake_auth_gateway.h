#pragma once

#include "app/desktop_auth_gateway.h"
#include "data/preferences_service.h"
#include "platform/platform_exception.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace kivelo {

// A session that is there or not, over the real saved ids (the accounts' check without its
// membership re-read); sign-in changes are sent by the test.
class FakeAuthGateway : public DesktopAuthGateway
{
public:
    explicit FakeAuthGateway(std::shared_ptr<PreferencesService> preferences) : _preferences(std::move(preferences)) {}

    QCoro::Task<DesktopAuthState> checkAuthState() override
    {
        ++checks;
        if (!hasSession)
            co_return DesktopAuthState::notLoggedIn;
        // The member id is read first; an empty id counts as missing.
        const auto memberId = co_await _preferences->loadUserId();
        const auto groupId = co_await _preferences->loadGroupId();
        co_return memberId && !memberId->isEmpty() && groupId && !groupId->isEmpty() ? DesktopAuthState::authenticated
                                                                                    : DesktopAuthState::loggedIn;
    }
    QMetaObject::Connection onChange(QObject* context, std::function<void(Change)> listener) override
    {
        _context = context;
        _listener = std::move(listener);
        return {};
    }
    QCoro::Task<bool> hasMemberRows() override { co_return memberRows; }
    QCoro::Task<void> logout() override
    {
        ++logouts;
        hasSession = false;
        if (failLogout)
            throw PlatformException(QStringLiteral("offline"));
        co_return;
    }

    void send(Change change)
    {
        if (_context && _listener)
            _listener(change);
    }

    bool hasSession = false;
    bool memberRows = true;
    bool failLogout = false;
    int checks = 0;
    int logouts = 0;

private:
    std::shared_ptr<PreferencesService> _preferences;
    QPointer<QObject> _context;
    std::function<void(Change)> _listener;
};

}  // namespace kivelo
