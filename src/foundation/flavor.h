#pragma once

#include <QString>

#include <string_view>

namespace kivelo {

// The backend environment the client talks to. The order is fixed: dev is 0, prod is 1.
enum class Flavor { dev, prod };

// "Flavor.dev" / "Flavor.prod".
QString toString(Flavor flavor);

// Reads a flavour name as the build settings spell it ("dev" or "prod"). Anything else is prod,
// so a mistyped setting can never point a build at the development backend by accident.
Flavor flavorFromName(std::string_view name);

// The flavour the start-up sequence hands to Constants::setFlavor: the build setting
// build_config::kStartFlavor (always prod in release builds).
Flavor startFlavor();

}  // namespace kivelo
