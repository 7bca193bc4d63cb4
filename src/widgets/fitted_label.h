#pragma once

#include <QString>

class QLabel;

namespace kivelo {

// Shows `full` in `label` in at most `maxLines` lines of the label's width, the last one elided, and
// fits it again whenever the label is resized or its font changes. The text is bounded first, so a
// title of megabytes costs no more than one that fills the lines. The label ignores the text's width
// in its size hint: the layout decides the width, the text follows it.
void fitToWidth(QLabel *label, const QString &full, int maxLines = 1);

} // namespace kivelo
