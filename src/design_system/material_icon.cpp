#include "design_system/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QRegularExpression>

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

// The name table needs no GUI; the font is registered only when something draws.
const QHash<QString, QString>& glyphTable()
{
    static const QHash<QString, QString> table = [] {
        initMaterialIconResources();
        QHash<QString, QString> glyphs;
        QFile file(QStringLiteral(":/kivelo/icons/codepoints.scss"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcIcons) << "the icon name table could not be read";
            return glyphs;
        }
        static const QRegularExpression entry(QStringLiteral(R"re("([a-z0-9_]+)"\s*:\s*([0-9a-fA-F]{4,6}))re"));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = entry.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            bool ok = false;
            const char32_t codepoint = match.captured(2).toUInt(&ok, 16);
            if (ok)
                glyphs.insert(match.captured(1), QString::fromUcs4(&codepoint, 1));
        }
        return glyphs;
    }();
    return table;
}

const QString& fontFamily()
{
    static const QString family = [] {
        initMaterialIconResources();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/kivelo/icons/MaterialIcons-Regular.ttf"));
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
