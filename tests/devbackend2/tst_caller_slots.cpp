// Admission of requests to the stand-in's slots: signing in has slots of its own that public-key
// calls and busy households never take.
#include <QTest>

#include <vector>

#include "../../devbackend/server/caller_slots.h"

namespace kivelo {

namespace {

// Checks how CallerSlots hands out its slots when some are already held. Each data row names the
// holders, their number and one probing caller. The test fills a fresh gate with the holders, lets
// the probe ask, and where the probe is refused also follows it from waiting to admission. This
// helper turns the names used in the rows into callers: sign-in and public-key callers are keyed
// by address, other names by account alone.
CallerSlots::Caller callerOf(const QString& who, int machine) {
  CallerSlots::Caller caller;
  caller.peer = "127.0.0." + std::to_string(machine);
  if (who == "sign-in") {
    caller.key = "signin@" + caller.peer;
    caller.signIn = true;
  } else if (who == "public key") {
    caller.key = "anon@" + caller.peer;
    caller.anonymous = true;
  } else {
    caller.key = "account:" + who.toStdString();
  }
  return caller;
}

}  // namespace

class CallerSlotsTest : public QObject {
  Q_OBJECT

 private slots:
  void admission_data() {
    QTest::addColumn<QString>("held");  // who holds slots, one per address 2, 3, …
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<int>("probeMachine");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("sign-in beside every public-key slot taken")
        << "public key" << CallerSlots::kAnonymous << "sign-in" << 1 << true;
    QTest::newRow("sign-in beside every slot taken by members")
        << "members" << CallerSlots::kTotal << "sign-in" << 1 << true;
    QTest::newRow("sign-in when every sign-in slot is taken")
        << "sign-in" << CallerSlots::kSignIn << "sign-in" << 1 << false;
    QTest::newRow("public-key call when every sign-in slot is taken")
        << "sign-in" << CallerSlots::kSignIn << "public key" << 1 << true;
    QTest::newRow("public-key call when its slots are taken")
        << "public key" << CallerSlots::kAnonymous << "public key" << 1 << false;
  }

  void admission() {
    QFETCH(QString, held);
    QFETCH(int, count);
    QFETCH(QString, probe);
    QFETCH(int, probeMachine);
    QFETCH(bool, admitted);
    // Declared before the vector of slots, so the slots are destroyed first, while the gate still
    // exists.
    CallerSlots gate;
    std::vector<CallerSlots::Slot> taken;
    for (int i = 0; i < count; ++i) {
      const CallerSlots::Caller caller =
          held == "members"                ? callerOf(QStringLiteral("member-%1").arg(i), 2 + i / 4)
          : held == "sign-in"              ? callerOf("sign-in", 2 + i)
                                           : callerOf("public key", 2 + i);
      // Stays -1 until the callback runs, so the check after admit() also requires that a holder
      // is admitted before the call returns.
      int status = -1;
      gate.admit(caller, [&](CallerSlots::Slot slot, int outcome) {
        status = outcome;
        taken.push_back(std::move(slot));
      });
      QCOMPARE(status, 0);
    }
    int status = -1;
    gate.admit(callerOf(probe, probeMachine), [&](CallerSlots::Slot slot, int outcome) {
      status = outcome;
      taken.push_back(std::move(slot));
    });
    QCOMPARE(status == 0, admitted);
    if (admitted) return;
    // A refused probe waits its turn: it is admitted as soon as a holder lets go.
    QCOMPARE(gate.waiting(), 1);
    {
      // Moved into a local so that the slot is let go at the closing brace, after erase() has
      // finished. Letting go runs the probe's callback, which appends to the same vector.
      const CallerSlots::Slot released = std::move(taken.front());
      taken.erase(taken.begin());
    }
    QCOMPARE(status, 0);
    QCOMPARE(gate.waiting(), 0);
  }
};

}  // namespace kivelo

QTEST_GUILESS_MAIN(kivelo::CallerSlotsTest)
#include "tst_caller_slots.moc"
