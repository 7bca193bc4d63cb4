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
    // What the member reads of this failure: its text form, unless a kind of failure has a text of
    // the client's own (a busy backend's, translated).
    virtual QString memberText() const { return toString(); }

    // What the member reads of any caught failure: memberText() for ours, what() for other
    // standard exceptions, a fixed text for anything else.
    static QString textOf(const std::exception_ptr &error);
    static QString textOf(const std::exception &error);

private:
    QString _message;
    QByteArray _what;
};

} // namespace kivelo
