/*
 * Writes the values from windowsRegistryValues() to the registry one by one; the first failure
 * ends the loop through fail(), and values already written stay.
 */
#include "platform/windows_protocol_registrar.h"

#include "platform/platform_exception.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace kivelo {

WindowsProtocolRegistrar::WindowsProtocolRegistrar(QString executablePath)
    : _executablePath(std::move(executablePath))
{
}

#ifdef Q_OS_WIN

namespace {

[[noreturn]] void fail(const char* step, LSTATUS status)
{
    // Win32 status codes become HRESULTs, padded to eight hex digits: access denied, 5, shows as
    // 0x80070005.
    const HRESULT result = HRESULT_FROM_WIN32(static_cast<unsigned long>(status));
    throw PlatformException(QStringLiteral("Registering the kivelo link scheme failed (%1, HRESULT 0x%2).")
                                .arg(QLatin1StringView(step))
                                .arg(static_cast<quint32>(result), 8, 16, QLatin1Char('0')));
}

}  // namespace

void WindowsProtocolRegistrar::registerScheme()
{
    // Creating (or opening) the key and writing each value in order; every write replaces what
    // is there.
    for (const RegistryValue& value : windowsRegistryValues(_executablePath)) {
        HKEY key = nullptr;
        const std::wstring path = value.key.toStdWString();
        // Missing parent keys are created too, so the shell\open\command path needs no steps of
        // its own. KEY_SET_VALUE is the only right the write below needs.
        LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            fail("create key", status);
        const std::wstring name = value.name.toStdWString();
        const std::wstring data = value.data.toStdWString();
        // A null name addresses the key's default value. The size is in bytes and includes the
        // terminating null, as REG_SZ requires: three characters give (3 + 1) * 2 = 8.
        status = RegSetValueExW(key, value.name.isEmpty() ? nullptr : name.c_str(), 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(data.c_str()),
                                static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        // Closed before the status is checked, because fail() throws and the handle would leak.
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            fail("set value", status);
    }
}

#else

void WindowsProtocolRegistrar::registerScheme()
{
    throw PlatformException(QStringLiteral("The Windows registry is not available on this system."));
}

#endif

}  // namespace kivelo
