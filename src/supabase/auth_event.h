#pragma once

#include "supabase/auth_session.h"

#include <QMetaType>

#include <optional>

namespace kivelo {

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed };

// One change of the sign-in state, with the session after it (none when signed out).
struct AuthEvent {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<AuthSession> session;
};

}  // namespace kivelo

Q_DECLARE_METATYPE(kivelo::AuthEvent)
