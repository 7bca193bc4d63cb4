// The member avatar's letter disc: letter and colour for a name.

#include "ui/components/avatar_image.h"

#include <QtTest>

using namespace kivelo;

// Runs each name through AvatarImage three ways, for its letter, its colour and the range of its
// hash. The rows cover an empty name, letter case, and characters outside the Latin alphabet.
class AvatarImageTest : public QObject {
    Q_OBJECT

private slots:
    void letterAndColourForAName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QRgb>("color");
        QTest::newRow("no name") << "" << "?" << QRgb(0xFF43A047);
        QTest::newRow("custom") << "custom" << "C" << QRgb(0xFFB39DDB);
        QTest::newRow("Alice") << "Alice" << "A" << QRgb(0xFF5C6BC0);
        // Same letter as "Alice" but another colour, so the colour must come from the name as
        // written, not from the upper-cased letter.
        QTest::newRow("lower-case alice") << "alice" << "A" << QRgb(0xFFFFD54F);
        QTest::newRow("Bob") << "Bob" << "B" << QRgb(0xFF43A047);
        QTest::newRow("Hana") << "Hana" << "H" << QRgb(0xFF8BC34A);
        QTest::newRow("kanji") << "佐藤" << "佐" << QRgb(0xFFE53935);
        // This emoji takes two UTF-16 code units, so cutting off a single QChar would return half
        // a character.
        QTest::newRow("emoji first") << "😀x" << "😀" << QRgb(0xFFFF8A65);
    }
    void letterAndColourForAName() {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(QRgb, color);
        QCOMPARE(AvatarImage::letterOf(name), letter);
        QCOMPARE(AvatarImage::letterColor(name).rgba(), color);
        QVERIFY(AvatarImage::nameHash(name) > 0 && AvatarImage::nameHash(name) < (1u << 30));
    }
};

QTEST_GUILESS_MAIN(AvatarImageTest)
#include "avatar_image_test.moc"
