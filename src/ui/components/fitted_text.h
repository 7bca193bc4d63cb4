#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class QWidget;

namespace kivelo {

// A label painted into a box of fixed width: the text as drawn, wrapped onto as many lines as it
// may take and cut with an ellipsis at its end only when the whole of it does not fit.
struct FittedText {
    QString full;
    QString shown;  // the lines, separated by '\n'
    QFont font;
    QRectF box;

    bool isElided() const { return _elided; }
    // The height `lines` (separated by '\n') take as drawn in `font`, fallback faces included.
    static qreal drawnHeight(const QFont& font, const QString& lines);
    int lineCount() const;

    // The text on one line at most.
    static FittedText fit(const QString& text, const QFont& font, const QRectF& box);
    // Where a line may end: at word boundaries, or within a word that is wider than the line.
    enum class Breaks { betweenWordsOrAnywhere, betweenWordsOnly };
    // The text on up to `maxLines` lines, broken at word boundaries where there are any (and, with
    // `betweenWordsOrAnywhere`, inside a word wider than the box; with `betweenWordsOnly` such a
    // word ends its line with an ellipsis instead, so no word is ever split). Scripts written
    // without blanks, such as Japanese, break between their characters either way. The box is
    // `width` wide and as high as the lines need; `box.topLeft()` is kept.
    static FittedText wrap(const QString& text, const QFont& font, const QRectF& box, int maxLines,
                           Breaks breaks = Breaks::betweenWordsOrAnywhere);

    bool _elided = false;
};

// Implemented by the widgets that paint such labels themselves, so that their fit can be checked
// and the full text offered where it was cut.
class FittedTextOwner {
public:
    virtual ~FittedTextOwner() = default;
    // The labels as the widget paints them at its current size.
    virtual QList<FittedText> fittedTexts() const = 0;
};

// Gives `widget` the full text as its tooltip while any of its labels is cut, and no tooltip
// otherwise.
void offerFullTextAsToolTip(QWidget* widget, const QList<FittedText>& texts);

}  // namespace kivelo
