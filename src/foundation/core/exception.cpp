#include "foundation/core/exception.h"
#include "foundation/core/failure_text.h"

#include <QList>
#include <QMutex>

namespace kivelo {

Exception::Exception(QString message) : _message(std::move(message)), _what(toString().toUtf8()) {}

QString Exception::toString() const { return QStringLiteral("Exception: ") + _message; }

const char *Exception::what() const noexcept { return _what.constData(); }

namespace {

QMutex &failureTextLock() {
    static QMutex lock;
    return lock;
}

QList<FailureTextReader> &failureTextReaders() {
    static QList<FailureTextReader> readers;
    return readers;
}

} // namespace

bool registerFailureTextReader(FailureTextReader reader) {
    const QMutexLocker locker(&failureTextLock());
    if (!failureTextReaders().contains(reader)) failureTextReaders().append(reader);
    return true;
}

QString Exception::textOf(const std::exception &error) {
    QList<FailureTextReader> readers;
    {
        const QMutexLocker locker(&failureTextLock());
        readers = failureTextReaders();
    }
    for (FailureTextReader reader : readers) {
        if (std::optional<QString> text = reader(error)) return *text;
    }
    if (const auto *own = dynamic_cast<const Exception *>(&error)) {
        return own->toString();
    }
    return QString::fromUtf8(error.what());
}

QString Exception::textOf(const std::exception_ptr &error) {
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return textOf(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace kivelo
