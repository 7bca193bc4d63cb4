#pragma once

// The todo screens ask their questions with the shared confirm dialog.
#include "ui/components/confirm_dialog.h"

namespace kivelo {

using TodoConfirmDialog = ConfirmDialog;

} // namespace kivelo
