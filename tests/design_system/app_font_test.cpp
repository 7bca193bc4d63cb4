// The client's type family: the Japanese Noto face first, the other scripts' Noto faces behind it, and
// only what is installed.
#include "design_system/app_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QtTest>

using namespace kivelo;

class AppFontTest : public QObject
{
    Q_OBJECT

private slots:
    void familiesFrom_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("chosen");
        QTest::newRow("the face itself leads") << QStringList{"DejaVu Sans", "Noto Sans Arabic", "Noto Sans JP"}
                                               << QStringList{"Noto Sans JP", "Noto Sans Arabic"};
        QTest::newRow("cjk packaging stands in, scripts follow in order")
            << QStringList{"Noto Sans Devanagari", "noto sans cjk jp", "Noto Sans Arabic", "Noto Sans"}
            << QStringList{"Noto Sans CJK JP", "Noto Sans", "Noto Sans Arabic", "Noto Sans Devanagari"};
        QTest::newRow("nothing of ours") << QStringList{"DejaVu Sans", "Liberation Serif"} << QStringList{};
        QTest::newRow("listed twice") << QStringList{"Noto Sans Hebrew", "Noto Sans Hebrew"}
                                      << QStringList{"Noto Sans Hebrew"};
    }

    void familiesFrom()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, chosen);
        QCOMPARE(AppFont::familiesFrom(installed), chosen);
    }

    // On a machine set up as the project's (Noto CJK installed), every widget's text names the
    // Japanese face first and keeps the fallbacks when a widget changes only the size.
    void installedOnTheApplication()
    {
        const QStringList chosen = AppFont::familiesFrom(QFontDatabase::families());
        if (chosen.isEmpty())
            QSKIP("no Noto face installed");
        const QFont before = QApplication::font();
        AppFont::install();
        QLabel label(QStringLiteral("漢字 العربية हिन्दी"));
        QFont sized = label.font();
        sized.setPixelSize(14);
        label.setFont(sized);
        const QStringList families = label.font().families();
        QApplication::setFont(before);
        QCOMPARE(families, chosen);
        QVERIFY(chosen.first().startsWith(QStringLiteral("Noto Sans")) && chosen.first().contains(u"JP"));
    }
};

QTEST_MAIN(AppFontTest)
#include "app_font_test.moc"
