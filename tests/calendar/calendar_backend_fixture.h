#pragma once

// Shared set-up of the calendar tests that run against the stand-in: a backend client signed in as
// a demo account (made the process-wide client), preferences in a temporary file with the account's
// group and member saved, and SQL helpers.

#include "common/signed_in_backend.h"
#include "calendar_fixture_ids.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

namespace kivelo::test::calendar {

class CalendarBackendFixture : public SignedInBackend {
public:
    using SignedInBackend::SignedInBackend;

    // Puts the demo calendar back as the seed file has them (other tests and the demo rely on it).
    void restoreSeed() {
        sql(QStringLiteral("delete from public.events where group_id in ('%1', '%2');"
                           "delete from public.event_colors where group_id in ('%1', '%2');"
                           "delete from public.holidays;")
                .arg(kSatoGroup, kGreenGroup));
        runSeedFile(QStringLiteral("970_seed_calendar.sql"));
    }

};

} // namespace kivelo::test::calendar
