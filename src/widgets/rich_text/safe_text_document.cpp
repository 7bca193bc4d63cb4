#include "widgets/rich_text/safe_text_document.h"

namespace kivelo {

SafeTextDocument::SafeTextDocument(QObject *parent) : QTextDocument(parent), _placeholder(placeholder(QSize(160, 100))) {}

QImage SafeTextDocument::placeholder(const QSize &size) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128, 60));
    return image;
}

QVariant SafeTextDocument::loadResource(int type, const QUrl &name) {
    Q_UNUSED(name);
    // Only what was added with addResource() is found before this is called.
    if (type == QTextDocument::ImageResource) return _placeholder;
    return {};
}

} // namespace kivelo
