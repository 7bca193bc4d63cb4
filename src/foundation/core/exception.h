#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivelo {

// The failure the data layer throws: a short English message and nothing else. Screens show the
// text form, "Exception: " followed by the message.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString &message() const { return _message; }
    QString toString() const;
    const char *what() const noexcept override;

    // The text form of any caught failure: toString() for ours, what() for other standard
    // exceptions, a fixed text for anything else.
    static QString textOf(const std::exception_ptr &error);
    static QString textOf(const std::exception &error);

private:
    QString _message;
    QByteArray _what;
};

} // namespace kivelo
