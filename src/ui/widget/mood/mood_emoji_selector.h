#pragma once

#include <QWidget>

#include <optional>

namespace kivelo {

// The row of the five mood pictures (worst to best) the user picks how they feel from. Each item
// shows the mood's word as its tooltip, grows a little and shows at full strength while hovered
// or selected. A selection can be changed, not cleared.
class MoodEmojiSelector : public QWidget {
    Q_OBJECT

public:
    explicit MoodEmojiSelector(int iconSize = 48, QWidget *parent = nullptr);

    std::optional<int> selected() const { return _selected; }
    void setSelected(std::optional<int> moodType);
    // The item of a mood type (for tests and the keyboard).
    QRect itemRect(int moodType) const;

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

    int _iconSize;
    std::optional<int> _selected;
    std::optional<int> _hovered;
};

} // namespace kivelo
