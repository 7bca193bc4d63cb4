#pragma once

#include <QImage>
#include <QTextDocument>

namespace kivelo {

// A text document that never loads anything by itself. QTextDocument resolves a picture it has no
// resource for by reading it from the local file system (an absolute path, a file: URL, or on
// Windows a network share): a picture name written into a shared note by another member must not
// open files on this machine. Pictures come only from addResource(); any other shows `placeholder`.
class SafeTextDocument : public QTextDocument {
    Q_OBJECT

public:
    explicit SafeTextDocument(QObject *parent = nullptr);

    void setPlaceholderImage(const QImage &image) { _placeholder = image; }
    // The box that stands in for a picture, at the given size.
    static QImage placeholder(const QSize &size);

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QImage _placeholder;
};

} // namespace kivelo
