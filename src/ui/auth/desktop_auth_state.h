#pragma once

#include <QString>

namespace kivelo {

// The root's screen states, in the order the root compares them.
enum class DesktopAuthState {
    checking,      // the start-up session check has not finished
    notLoggedIn,   // no backend session: the login page
    loggedIn,      // a session but no group chosen: the group list page
    authenticated, // a session and a saved group and member of this account: the desktop
};

// "DesktopAuthState." followed by the value's name.
QString toString(DesktopAuthState state);

}  // namespace kivelo
