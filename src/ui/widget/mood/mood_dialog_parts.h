#pragma once

#include <QString>

class QScrollArea;
class QWidget;

namespace kivelo {

// Gives `widget` the mood dialogs' soft panel look: the theme's tertiary fill with rounded corners
// (style sheet rule `selector`), following the theme.
void moodPanelFill(QWidget *widget, const QString &selector, int radius);

// The vertical scroller of a mood dialog's body: frameless, on the theme's background.
QScrollArea *moodBodyScroll(QWidget *body, QWidget *parent);

// The horizontal, frameless scroller of a row of mood pictures, `height` high.
QScrollArea *moodPictureStripScroll(QWidget *strip, int height, QWidget *parent);

// The snack bar's text for a failed mood, comment or bookmark write: "An error occurred: <why>",
// whatever the failure's own text (a busy backend's reads "An error occurred" too).
QString moodWriteFailedText(const QString &error);

}  // namespace kivelo
