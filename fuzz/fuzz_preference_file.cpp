// The preference file as found on disk: written by an older or newer client, damaged, or edited.
#include "foundation/preference_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_preference_file";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    // In memory when the system offers it: the file is written and read on every run.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kivelo-fuzz-XXXXXX")
                                                                       : QString());
    // A new file each time: the settings layer caches what it parsed per path.
    static int run = 0;
    const QString path = dir.filePath(QStringLiteral("preferences-%1.json").arg(run++));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    kivelo::PreferenceStore::setFilePath(path);
    const auto settings = kivelo::PreferenceStore::open();
    for (const QString &key : settings->allKeys()) {
        const QVariant value = settings->value(key);
        (void)value.toString();
        (void)value.toStringList();
    }
    // Saving over a damaged file works as well.
    settings->setValue(QStringLiteral("fuzz"), QStringLiteral("x"));
    settings->sync();
    QFile::remove(path);
    return 0;
}
