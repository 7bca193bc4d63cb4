#pragma once

namespace kivelo {

// The client's application-wide look, set once a QApplication exists and before any window is
// built: the application style (AppStyle) and the type family (AppFont). The client's start-up
// and the page benchmarks call this one function, so that both draw with the same style and fonts.
class AppLook
{
public:
    static void install();
};

}  // namespace kivelo
