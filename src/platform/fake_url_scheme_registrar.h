#pragma once

#include "platform/url_scheme_registrar.h"

namespace kivelo {

// Counts registrations; for tests.
class FakeUrlSchemeRegistrar : public UrlSchemeRegistrar
{
public:
    void registerScheme() override { ++registrations; }

    int registrations = 0;
};

}  // namespace kivelo
