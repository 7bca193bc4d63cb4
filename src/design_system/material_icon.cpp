#include "design_system/material_icon.h"

#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QResource>

#include <cstring>

// Outside the namespace: the resource initialiser of a static library has a global name.
static void initMaterialIconResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(material_icons);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace kivelo {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "kivelo.icons")

// The icon files are stored uncompressed in the binary (see material_icons.qrc.in): read in place,
// they cost neither an unpacking nor a copy, and only the pages actually read are loaded.
QByteArray embedded(const QString& path)
{
    initMaterialIconResources();
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
}

// The name table needs no GUI; the font is registered only when something draws.
const QHash<QString, QString>& glyphTable()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> glyphs;
        const QByteArray text = embedded(QStringLiteral(":/kivelo/icons/codepoints.scss"));
        if (text.isEmpty()) {
            qCWarning(lcIcons) << "the icon name table could not be read";
            return glyphs;
        }
        // Entries read `"name": hex`; a plain scan reads the two thousand of them in a fraction of
        // what a regular expression takes, and this runs before the first frame.
        const char* p = text.constData();
        const char* const end = p + text.size();
        const auto isNameChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; };
        const auto hexValue = [](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        glyphs.reserve(2400);
        while ((p = static_cast<const char*>(std::memchr(p, '"', end - p))) != nullptr) {
            const char* name = ++p;
            while (p < end && isNameChar(*p)) ++p;
            if (p == end) break;
            if (*p != '"' || p == name) continue;
            const qsizetype nameLength = p - name;
            ++p;
            while (p < end && isSpace(*p)) ++p;
            if (p == end || *p != ':') continue;
            ++p;
            while (p < end && isSpace(*p)) ++p;
            char32_t codepoint = 0;
            int digits = 0;
            for (; p < end && digits < 6 && hexValue(*p) >= 0; ++p, ++digits) codepoint = codepoint * 16 + hexValue(*p);
            if (digits >= 4)
                glyphs.insert(QString::fromLatin1(name, nameLength), QString::fromUcs4(&codepoint, 1));
        }
        return glyphs;
    }();
    return table;
}

const QString& fontFamily()
{
    static const QString family = [] {
        // The system's fonts are listed first: listed after ours, an installed font of the same
        // family (a compressed web font, say) would be the one matched instead of this file.
        QFontDatabase::families();
        // Given as data, the font is read where it lies; given as a file name, Qt read the whole
        // file twice (once to list it, once to draw with it).
        const int id = QFontDatabase::addApplicationFontFromData(
            embedded(QStringLiteral(":/kivelo/icons/MaterialIcons-Regular.ttf")));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            qCWarning(lcIcons) << "the icon font could not be loaded";
            return QString();
        }
        return families.first();
    }();
    return family;
}

}  // namespace

QString MaterialIcon::glyph(const QString& name)
{
    return glyphTable().value(name);
}

void MaterialIcon::registerFont()
{
    fontFamily();
}

QFont MaterialIcon::font(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void MaterialIcon::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color)
{
    const QString text = glyph(name);
    if (text.isEmpty())
        return;
    const int size = int(std::min(rect.width(), rect.height()));
    painter.save();
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QPixmap MaterialIcon::pixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(0, 0, size, size), name, color);
    return pixmap;
}

}  // namespace kivelo
