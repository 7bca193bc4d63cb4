#pragma once

// The alignment of two lists lives with the foundation, so that state code can line up reloads
// too; the list widgets include it from here as before.
#include "foundation/list_alignment.h"
