#pragma once

// Everything a feature needs from the state container, in one include.
#include "reactive/async_value.h"
#include "reactive/future_provider.h"
#include "reactive/future_provider_family.h"
#include "reactive/launch.h"
#include "reactive/notifier.h"
#include "reactive/notifier_provider.h"
#include "reactive/notifier_provider_family.h"
#include "reactive/object_guard.h"
#include "reactive/provider.h"
#include "reactive/provider_container.h"
#include "reactive/provider_family.h"
#include "reactive/ref.h"
#include "reactive/state_provider.h"
#include "reactive/state_provider_family.h"
#include "reactive/widget_ref.h"
