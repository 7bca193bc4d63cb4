/*
 * Turns a state into its prefixed text.
 */
#include "ui/auth/desktop_auth_state.h"

namespace kivelo {

QString toString(DesktopAuthState state) {
    switch (state) {
    case DesktopAuthState::checking: return QStringLiteral("DesktopAuthState.checking");
    case DesktopAuthState::notLoggedIn: return QStringLiteral("DesktopAuthState.notLoggedIn");
    case DesktopAuthState::loggedIn: return QStringLiteral("DesktopAuthState.loggedIn");
    case DesktopAuthState::authenticated: return QStringLiteral("DesktopAuthState.authenticated");
    }
    // Reached only by a value outside the enumerators; with no default above, compilers can warn
    // about a missing case.
    return QStringLiteral("DesktopAuthState.checking");
}

}  // namespace kivelo
