#pragma once

#include <QWidget>

#include <optional>

namespace kivelo {

class TransitionSet;

// The row of the five mood pictures (worst to best) the user picks how they feel from. Each item
// shows the mood's word as its tooltip, grows a little and shows at full strength while hovered
// or selected (the change takes 150 ms). A selection can be changed, not cleared.
class MoodEmojiSelector : public QWidget {
    Q_OBJECT

public:
    explicit MoodEmojiSelector(int iconSize = 48, QWidget *parent = nullptr);

    std::optional<int> selected() const { return _selected; }
    void setSelected(std::optional<int> moodType);
    // The item of a mood type (for tests and the keyboard).
    QRect itemRect(int moodType) const;
    // How far an item is into its active look (hovered or selected) and into its selected look,
    // 0 to 1: both change over 150 ms.
    double activeness(int moodType) const;
    double selectedness(int moodType) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void moodChosen(int moodType);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    std::optional<int> moodAt(const QPoint &point) const;
    void retarget();

    int _iconSize;
    std::optional<int> _selected;
    std::optional<int> _hovered;
    TransitionSet *_active;
    TransitionSet *_chosen;
};

} // namespace kivelo
