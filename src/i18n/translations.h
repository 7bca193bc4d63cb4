#pragma once

// The typed text tree (generated from the data files): `Translations` and its group classes.
#include "i18n/generated/translations.h"
