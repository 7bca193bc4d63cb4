/*
 * Cuts text to a bounded prefix, turns line breaks and tabs into spaces and splits the result into
 * a limited number of lines. lines applies clip before oneLine, so the later steps work on the
 * short prefix alone, and elided is lines with a limit of one.
 */
#include "widgets/bounded_text.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace kivelo {

QString BoundedText::clip(const QString &text, qsizetype maxChars) {
    if (text.size() <= maxChars) {
        return text;
    }
    qsizetype cut = std::max<qsizetype>(maxChars, 0);
    // The last kept unit would be half a pair whose other half lies beyond the cut, so it is
    // dropped too. The result is then one unit shorter.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut) + QChar(0x2026);
}

namespace {

QString oneLine(QString text) {
    for (QChar &c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

} // namespace

QStringList BoundedText::lines(const QString &text, const QFont &font, int width, int maxLines) {
    const QString shown = oneLine(clip(text));
    if (shown.isEmpty() || maxLines <= 0) {
        return {};
    }
    const QFontMetrics metrics(font);
    width = std::max(width, 1);
    // With one line, or text that fits, there is nothing to wrap, so the text layout is skipped.
    if (maxLines == 1 || metrics.horizontalAdvance(shown) <= width) {
        return {metrics.elidedText(shown, Qt::ElideRight, width)};
    }
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList result;
    layout.beginLayout();
    // Wraps all lines but the last. With maxLines 3 this makes up to two, and the text that
    // remains goes to the elided line below.
    while (result.size() < maxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        result.append(shown.mid(line.textStart(), line.textLength()).trimmed());
    }
    QTextLine rest = layout.createLine();
    if (rest.isValid()) {
        rest.setLineWidth(width);
        // Takes everything from the start of this line to the end of the text, not just what the
        // line holds. Otherwise the text would seem to end here, without an ellipsis.
        result.append(metrics.elidedText(shown.mid(rest.textStart()).trimmed(), Qt::ElideRight, width));
    }
    layout.endLayout();
    return result;
}

QString BoundedText::elided(const QString &text, const QFont &font, int width) {
    const QStringList shown = lines(text, font, width, 1);
    return shown.isEmpty() ? QString() : shown.first();
}

} // namespace kivelo
