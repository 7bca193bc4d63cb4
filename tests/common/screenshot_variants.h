#pragma once

// Pictures of a screen in each of its looks: light, dark, and Arabic (right to left). A test takes
// them as rows of one data-driven function:
//
//   void screenshots_data() { addScreenshotVariantRows(); }
//   void screenshots() {
//       const ScreenshotVariant variant;
//       if (variant.dir().isEmpty()) QSKIP("KIVELO_SCREENSHOT_DIR is not set");
//       ... widget->grab().save(variant.dir() + "/name_" + variant.suffix() + ".png") ...
//   }
//
// While the variant lives the row's theme and language are in force; English comes back after.

#include "design_system/app_colors.h"
#include "design_system/app_theme.h"
#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"
#include "platform/await_task.h"

#include <QDir>
#include <QString>
#include <QTest>

namespace kivelo::test {

// Rows "light", "dark" and "arabic" with the columns "dark" (bool) and "locale" (AppLocale).
inline void addScreenshotVariantRows() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<AppLocale>("locale");
    QTest::newRow("light") << false << AppLocale::en;
    QTest::newRow("dark") << true << AppLocale::en;
    QTest::newRow("arabic") << false << AppLocale::ar;
}

class ScreenshotVariant {
public:
    // Puts the current row's language and theme in force, unless no pictures are wanted
    // (KIVELO_SCREENSHOT_DIR unset: dir() is empty and nothing changes).
    ScreenshotVariant() : _dir(qEnvironmentVariable("KIVELO_SCREENSHOT_DIR")) {
        if (_dir.isEmpty()) return;
        QDir().mkpath(_dir);
        const bool dark = *static_cast<const bool *>(QTest::qData("dark", qMetaTypeId<bool>()));
        const AppLocale locale = *static_cast<const AppLocale *>(QTest::qData("locale", qMetaTypeId<AppLocale>()));
        awaitTask(LocaleSettings::instance().setLocale(locale));
        AppTheme::instance().setColors(AppColors::fromPattern(dark ? ColorPattern::dark : ColorPattern::light));
    }
    ~ScreenshotVariant() {
        if (!_dir.isEmpty()) awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
    }
    ScreenshotVariant(const ScreenshotVariant &) = delete;
    ScreenshotVariant &operator=(const ScreenshotVariant &) = delete;

    // The folder for the pictures; empty when none are wanted.
    const QString &dir() const { return _dir; }
    // The row's name ("light", "dark", "arabic"), the end of each picture's file name.
    QString suffix() const { return QString::fromLatin1(QTest::currentDataTag()); }

private:
    QString _dir;
};

} // namespace kivelo::test
