#include "foundation/core/allocator.h"

#include <QtTest>

#include <thread>
#include <vector>

using kivelo::Allocator::GrowthRelease;

namespace {

constexpr long kGrowth = 1000;

// One look at the resident size (`claim`, answering `due`) or the end of a release (`released`).
struct Look {
    bool release;
    long residentKb;
    bool due;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Look>)

class AllocatorTest : public QObject {
    Q_OBJECT

private slots:
    void releaseIsDueAfterGrowth_data();
    void releaseIsDueAfterGrowth();
    void residentSizeIsRead();
    void aThreadHeapsFreeEndGoesBack();
};

void AllocatorTest::releaseIsDueAfterGrowth_data() {
    QTest::addColumn<std::vector<Look>>("looks");
    QTest::newRow("the first look only sets the level growth counts from")
        << std::vector<Look>{{false, 50000, false}, {false, 50999, false}, {false, 51000, true}};
    QTest::newRow("a due release is handed to one caller until it is done")
        << std::vector<Look>{{false, 50000, false}, {false, 51000, true}, {false, 52000, false}, {false, 60000, false}};
    QTest::newRow("after a release growth counts from what it left")
        << std::vector<Look>{{false, 50000, false}, {false, 51500, true}, {true, 50400, false},
                             {false, 51399, false}, {false, 51400, true}};
    QTest::newRow("memory that went back by itself lowers the level")
        << std::vector<Look>{{false, 50000, false}, {false, 40000, false}, {false, 40999, false}, {false, 41000, true}};
    QTest::newRow("an unreadable size never makes one due")
        << std::vector<Look>{{false, -1, false}, {false, 50000, false}, {false, -1, false}, {false, 51000, true}};
}

void AllocatorTest::releaseIsDueAfterGrowth() {
    QFETCH(std::vector<Look>, looks);
    GrowthRelease release(kGrowth);
    for (size_t i = 0; i < looks.size(); ++i) {
        const Look &look = looks[i];
        if (look.release) {
            release.released(look.residentKb);
            continue;
        }
        QVERIFY2(release.claim(look.residentKb) == look.due, qPrintable(QStringLiteral("look %1").arg(i)));
    }
}

void AllocatorTest::residentSizeIsRead() {
#if defined(__linux__)
    const long before = kivelo::Allocator::residentKb();
    QVERIFY(before > 0);
    // 32 MiB written are resident while held.
    std::vector<char> block(32 * 1024 * 1024, 1);
    QVERIFY(kivelo::Allocator::residentKb() >= before + 30 * 1024);
    QCOMPARE(block.back(), 1);
#else
    QSKIP("the resident size is read on Linux only");
#endif
}

// Left to itself the allocator raises its trim threshold after a large block mapped apart is freed,
// and a thread's heap then keeps tens of MiB free at its end for good (a release does not reach a
// thread heap's end). With the thresholds fixed, what a thread freed goes back at once.
void AllocatorTest::aThreadHeapsFreeEndGoesBack() {
#if defined(__linux__) && defined(__GLIBC__)
    kivelo::Allocator::fixReturnThresholds();
    {
        // What would raise the threshold to 60 MiB: a 30 MiB block, used and freed.
        std::vector<char> large(30 * 1024 * 1024, 1);
        QCOMPARE(large.back(), 1);
    }
    const long before = kivelo::Allocator::residentKb();
    QVERIFY(before > 0);
    long held = 0;
    std::thread worker([&held] {
        // 48 blocks of 1 MiB from this thread's own heap, written, then freed from the last.
        std::vector<std::vector<char>> blocks;
        for (int i = 0; i < 48; ++i) blocks.emplace_back(1024 * 1024, char(i + 1));
        held = kivelo::Allocator::residentKb();
        while (!blocks.empty()) blocks.pop_back();
    });
    worker.join();
    const long after = kivelo::Allocator::residentKb();
    QVERIFY2(held >= before + 40 * 1024, qPrintable(QStringLiteral("%1 -> %2 KiB").arg(before).arg(held)));
    QVERIFY2(after <= before + 12 * 1024, qPrintable(QStringLiteral("%1 -> %2 -> %3 KiB").arg(before).arg(held).arg(after)));
#else
    QSKIP("the thresholds are the GNU C library's");
#endif
}

QTEST_GUILESS_MAIN(AllocatorTest)
#include "allocator_test.moc"
