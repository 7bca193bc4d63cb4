#pragma once

#include <QWidget>

namespace kivelo {

// A round mark that stands for people rather than one member (members are drawn by AvatarImage):
// the "everyone" badge (a people icon in a ring of the primary text colour) and the empty person
// mark (a person icon in the tertiary text colour on the secondary background). Colours are read
// when painting, so a theme change reaches a mark on screen.
class PersonMark : public QWidget {
    Q_OBJECT

public:
    enum class Kind { everyone, unknown };
    // What fills the "everyone" ring: the secondary background (pickers) or the background (lists).
    enum class Fill { background, secondaryBackground };

    PersonMark(Kind kind, int diameter, QWidget *parent = nullptr, Fill fill = Fill::background);

    Kind kind() const { return _kind; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind _kind;
    Fill _fill;
};

} // namespace kivelo
