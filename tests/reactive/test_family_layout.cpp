// Every source file must keep a family's members the same way, whatever qHash overloads it sees:
// the file that watches a member and the one that unwatches it must agree on where it is. A
// screen's file declares its records' qHash before the reactive headers, the state's file does not.
#include "family_layout_peer.h"

#include "reactive/reactive.h"

#include <QTest>
#include <QWidget>

using namespace kivelo;
using namespace kivelo::family_layout;

class TestFamilyLayout : public QObject {
    Q_OBJECT

private slots:
    void storeIsBuiltAlikeInEveryFile();
    void secondScreenPagesOnAfterTheFirstIsGone();
};

void TestFamilyLayout::storeIsBuiltAlikeInEveryFile() {
    // A difference here is two layouts of one class in one program: optimised code of one file
    // then reads the other's store wrongly (a crash on "Load more" in a Release build).
    QCOMPARE(intStoreSizeInPeer(), sizeof(FamilyStore<int>));
    QCOMPARE(textStoreSizeInPeer(), sizeof(FamilyStore<QString>));
}

// Paging as the recipe library does it: page(20) is watched from one file; "Load more" unwatches
// it from another and watches page(40). The second screen does so after the first one is gone.
void TestFamilyLayout::secondScreenPagesOnAfterTheFirstIsGone() {
    ProviderContainer c;
    auto *first = new QWidget;
    watchPageInPeer(c, first, 20);
    delete first;
    c.flush();
    QVERIFY(!c.contains(pageProvider(20)));

    QWidget second;
    watchPageInPeer(c, &second, 20);
    QVERIFY(c.contains(pageProvider(20)));
    c.unwatch(&second, pageProvider(20));
    QCOMPARE(c.watch(&second, pageProvider(40), [] {}), QStringLiteral("first 40"));
    c.flush();
    QVERIFY(!peerSeesPage(c, 20)); // its last watcher left: dropped
    QVERIFY(peerSeesPage(c, 40));
    QCOMPARE(readPageInPeer(c, 40), QStringLiteral("first 40"));
    QCOMPARE(c.size(), 1);
}

QTEST_MAIN(TestFamilyLayout)
#include "test_family_layout.moc"
