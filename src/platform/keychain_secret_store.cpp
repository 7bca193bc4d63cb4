/*
 * Reads, writes and deletes secrets through QtKeychain, with a new job for each call. A method
 * creates the job for its service name, sets the key and passes it to runJob(), which starts it
 * and suspends the coroutine until the job finishes or the time runs out. The job may be looked at
 * only after runJob() returned true.
 */
#include "platform/keychain_secret_store.h"

#include "platform/platform_exception.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace kivelo {

namespace {

// Runs a configured job to its end. The job deletes itself afterwards, also when we stop waiting.
QCoro::Task<bool> runJob(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    // The job is deleted once it has finished, so callers read its result straight away, before
    // awaiting anything else.
    job->setAutoDelete(true);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    // The result is empty on a timeout, and the guard turns null if the job was destroyed
    // meanwhile. A job that finishes after 3 s of a 20 s limit gives true; one still silent at 20
    // s gives false and keeps running.
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    co_return finished.has_value() && guard;
}

constexpr std::chrono::seconds kJobTimeout{20};

}  // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QByteArray>> KeychainSecretStore::read(QString key) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    if (!co_await runJob(job, kJobTimeout)) {
        throw PlatformException(QStringLiteral("The keyring did not answer."));
    }
    if (job->error() == QKeychain::EntryNotFound) {
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError) {
        throw PlatformException(QStringLiteral("The keyring could not be read."));
    }
    co_return job->binaryData();
}

QCoro::Task<> KeychainSecretStore::write(QString key, QByteArray value) {
    auto* job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setBinaryData(value);
    // The short circuit matters: after a false result the job may be gone, so error() must not be
    // called.
    if (!co_await runJob(job, kJobTimeout) || job->error() != QKeychain::NoError) {
        throw PlatformException(QStringLiteral("The keyring could not be written."));
    }
}

QCoro::Task<> KeychainSecretStore::remove(QString key) {
    auto* job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    if (!co_await runJob(job, kJobTimeout)) {
        throw PlatformException(QStringLiteral("The keyring did not answer."));
    }
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) {
        throw PlatformException(QStringLiteral("The keyring entry could not be removed."));
    }
}

QCoro::Task<bool> KeychainSecretStore::isReachable(std::chrono::milliseconds timeout) {
    auto* job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(QStringLiteral("reachability-probe"));
    if (!co_await runJob(job, timeout)) {
        co_return false;
    }
    // Other errors, such as refused access, count as unreachable even though the service replied.
    co_return job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
}

}  // namespace kivelo
