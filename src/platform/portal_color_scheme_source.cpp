/*
 * Follows the desktop's colour scheme over D-Bus. The constructor subscribes to changes before it
 * asks for the current value, so a change in between is not lost. Both routes convert the portal's
 * value and end in update(), which signals only a real difference.
 */
#include "platform/portal_color_scheme_source.h"

#ifdef KIVELO_HAS_DBUS

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace kivelo {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

PortalColorSchemeSource::PortalColorSchemeSource(QObject* parent) : ColorSchemeSource(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // D-Bus slots are connected by name, so this signature must match the declared slot.
    bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Asked without waiting: a slow or missing portal must not hold up the first window.
    QDBusMessage read = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    read << kGroup << kKey;
    // The watcher is a child of this object, so it goes away with it. After 2000 ms without an
    // answer it finishes with an error.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        // An error leaves the preference as it is; later change signals still apply.
        if (!reply.isError())
            update(colorSchemeFromPortalValue(reply.value()));
    });
}

void PortalColorSchemeSource::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The signal also reports other settings, so both names are compared.
    if (group == kGroup && key == kKey)
        update(colorSchemeFromPortalValue(value.variant()));
}

void PortalColorSchemeSource::update(ColorSchemePreference preference)
{
    if (preference == _preference)
        return;
    // Set before the signal, so listeners that ask for the preference get the new one.
    _preference = preference;
    emit changed();
}

}  // namespace kivelo

#endif  // KIVELO_HAS_DBUS
