#include "design_system/app_look.h"

#include "design_system/app_font.h"
#include "design_system/app_style.h"

namespace kivelo {

void AppLook::install()
{
    // Thin themed scroll bars everywhere (sidebar, dialogs, pages).
    AppStyle::install();
    AppFont::install();
}

}  // namespace kivelo
