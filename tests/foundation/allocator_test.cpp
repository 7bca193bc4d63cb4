#include "foundation/core/allocator.h"

#include <QtTest>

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

QTEST_GUILESS_MAIN(AllocatorTest)
#include "allocator_test.moc"
