#pragma once

#include <QString>

#include <functional>

namespace kivelo {

// Hands a downloaded update whose signature has been checked to the system. Only ever called with
// a verified file.
class UpdateInstaller
{
public:
    virtual ~UpdateInstaller() = default;
    // May fail with an exception; the file stays where it is.
    virtual void install(const QString& verifiedFile, const QString& version) = 0;
    // True when installing ends the running client (the member is asked first).
    virtual bool endsClient() const { return false; }
};

// This platform's installer: on Windows it starts the verified setup program; elsewhere it keeps
// the file where it was saved, logs where that is, tells the user through `keptNotice` and runs
// nothing.
class SystemUpdateInstaller : public UpdateInstaller
{
public:
    using KeptNotice = std::function<void(const QString& file, const QString& version)>;

    explicit SystemUpdateInstaller(KeptNotice keptNotice = {}) : _keptNotice(std::move(keptNotice)) {}

    void install(const QString& verifiedFile, const QString& version) override;
    bool endsClient() const override;

private:
    KeptNotice _keptNotice;
};

}  // namespace kivelo
