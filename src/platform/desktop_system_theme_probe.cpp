/*
 * Answers whether the desktop is dark from a chain of sources and passes the source's change
 * signal on as its own. The palette answer is a snapshot handed to the constructor, while the
 * other settings are read anew on each prefersDark() call. The factory chooses the source at build
 * time.
 */
#include "platform/desktop_system_theme_probe.h"

#include "platform/portal_color_scheme_source.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSettings>

namespace kivelo {

#ifndef KIVELO_HAS_DBUS
namespace {

// A desktop without a colour-scheme setting of its own.
class SilentColorSchemeSource : public ColorSchemeSource
{
public:
    // Stating no preference sends prefersDark() on to the stored palette answer.
    ColorSchemePreference preference() const override { return ColorSchemePreference::none; }
};

}  // namespace
#endif

std::unique_ptr<DesktopSystemThemeProbe> DesktopSystemThemeProbe::forThisDesktop(QObject* parent)
{
#ifdef KIVELO_HAS_DBUS
    auto source = std::make_unique<PortalColorSchemeSource>();
#else
    auto source = std::make_unique<SilentColorSchemeSource>();
#endif
    return std::make_unique<DesktopSystemThemeProbe>(std::move(source), applicationPaletteIsDark(), parent);
}

DesktopSystemThemeProbe::DesktopSystemThemeProbe(std::unique_ptr<ColorSchemeSource> source, bool platformPaletteIsDark,
                                                 QObject* parent)
    : SystemThemeProbe(parent), _source(std::move(source)), _platformPaletteIsDark(platformPaletteIsDark)
{
    // The source may be null, which is why prefersDark() checks it as well.
    if (_source)
        connect(_source.get(), &ColorSchemeSource::changed, this, &SystemThemeProbe::changed);
}

bool DesktopSystemThemeProbe::prefersDark() const
{
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // The value is 0 for dark, hence the comparison with 0 below. When it is missing, the source
    // and then the palette decide.
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    if (light.isValid())
        return light.toInt() == 0;
#endif
    switch (_source ? _source->preference() : ColorSchemePreference::none) {
    case ColorSchemePreference::dark:
        return true;
    case ColorSchemePreference::light:
        return false;
    case ColorSchemePreference::none:
        break;
    }
    return _platformPaletteIsDark;
}

bool DesktopSystemThemeProbe::applicationPaletteIsDark()
{
    // lightness() runs from 0 to 255 and is split in the middle: a #202020 window has 32 and
    // counts as dark, a #f0f0f0 one has 240 and does not.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

}  // namespace kivelo
