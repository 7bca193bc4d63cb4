#include "widgets/rich_text/safe_text_document.h"

namespace kivelo {

SafeTextDocument::SafeTextDocument(QObject *parent) : QTextDocument(parent) {
    _placeholder = QImage(160, 100, QImage::Format_ARGB32_Premultiplied);
    _placeholder.fill(QColor(128, 128, 128, 60));
}

QVariant SafeTextDocument::loadResource(int type, const QUrl &name) {
    Q_UNUSED(name);
    // Only what was added with addResource() is found before this is called.
    if (type == QTextDocument::ImageResource) return _placeholder;
    return {};
}

} // namespace kivelo
