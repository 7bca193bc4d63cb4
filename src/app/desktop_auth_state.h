#pragma once

#include <QString>

namespace kivelo {

// Which screen the root shows for the sign-in state, in this order: still checking, signed out,
// signed in without a chosen group, signed in with group and member chosen.
enum class DesktopAuthState { checking, notLoggedIn, loggedIn, authenticated };

// "DesktopAuthState.checking" and so on.
QString toString(DesktopAuthState state);

}  // namespace kivelo
