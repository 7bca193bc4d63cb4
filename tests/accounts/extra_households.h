#pragma once

// Households for the group choice tests, added to the stand-in's demo data for the length of a
// test and removed again, so the shared demo seed (and the other tests that count its rows) stays
// as it is. The rows are in extra_households.sql next to this file:
// - Erin (erin@kivelo.test) has two live member rows in "Twin rooms", where Frank lives too;
// - in "Puppet theatre" Erin's only row is a virtual profile and Frank is the one account holder;
// - "Painted house" keeps its own picture in its "avatars/group" folder, "Borrowed picture" points
//   at an image outside that folder.
// Header-only.

#include "common/backend_test_client.h"
#include "common/signed_in_backend.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

#include <memory>

namespace kivelo::test {

class ExtraHouseholds {
public:
    // Adds the households (replacing any left by an earlier run); empty on success, else the error.
    static QString add(BackendTestClient& backend) {
        QFile file(qEnvironmentVariable("KIVELO_SOURCE_DIR") + QStringLiteral("/tests/accounts/extra_households.sql"));
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("cannot read ") + file.fileName() + QStringLiteral(" (is KIVELO_SOURCE_DIR set?)");
        }
        QString error;
        backend.sql(removal() + QString::fromUtf8(file.readAll()), &error);
        return error;
    }

    static void remove(BackendTestClient& backend) { backend.sql(removal()); }

private:
    static QString removal() {
        return QStringLiteral(
            "delete from storage.objects where name like '10000000-0000-4000-8000-00000000010_/%';"
            "delete from public.groups where id in ('10000000-0000-4000-8000-000000000101',"
            " '10000000-0000-4000-8000-000000000102', '10000000-0000-4000-8000-000000000103',"
            " '10000000-0000-4000-8000-000000000104');"
            "delete from auth.users where id in ('00000000-0000-4000-8000-000000000005',"
            " '00000000-0000-4000-8000-000000000006');");
    }
};

// The stand-in with the extra households for the length of a test case, and preferences of each
// test's own. A test derives from it beside QObject:
//
//   void initTestCase() { addExtraHouseholds(); }
//   void cleanupTestCase() { removeExtraHouseholds(); }
//   void init() { _standIn->freshPreferences(); }
class ExtraHouseholdsFixture {
protected:
    // Connects to the stand-in and adds the households. Without the stand-in the test case skips;
    // when the households cannot be added it fails (from initTestCase, no test runs).
    void addExtraHouseholds() {
        QString error;
        _standIn = std::make_unique<SignedInBackend>(&error);
        if (!error.isEmpty()) QSKIP(qPrintable(error));
        _backend = _standIn->backend.get();
        const QString added = ExtraHouseholds::add(*_backend);
        QVERIFY2(added.isEmpty(), qPrintable(added));
    }

    void removeExtraHouseholds() {
        if (_backend) ExtraHouseholds::remove(*_backend);
    }

    std::unique_ptr<SignedInBackend> _standIn;
    BackendTestClient* _backend = nullptr;
};

}  // namespace kivelo::test
