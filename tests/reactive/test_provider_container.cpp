#include "reactive/reactive.h"

#include <QTest>

using namespace kivelo;

namespace {
int counterBuilds = 0;
int readCounter(Ref &) { return ++counterBuilds; }
const Provider<int> counterProvider{&readCounter};
}

class TestProviderContainer : public QObject {
    Q_OBJECT
private slots:
    void smoke() {
        ProviderContainer c;
        QCOMPARE(c.read(counterProvider), 1);
    }
};

QTEST_MAIN(TestProviderContainer)
#include "test_provider_container.moc"
