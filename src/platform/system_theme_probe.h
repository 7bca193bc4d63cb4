#pragma once

#include <QObject>

namespace kivelo {

// Whether the operating system is set to a dark appearance (the "system" theme mode), and when
// that setting changes.
class SystemThemeProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;

signals:
    // The desktop's light or dark preference may have changed; read prefersDark() again.
    void changed();
};

}  // namespace kivelo
