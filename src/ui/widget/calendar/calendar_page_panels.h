#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace kivelo {

// The narrow page's sheet: a panel rising from the bottom of the window over a dimmed layer,
// 60 % of the window high at first; its handle drags it between 30 % and 90 %. A click on the
// dimmed layer or Escape closes it.
class CalendarPageBottomSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr double kInitial = 0.6;
    static constexpr double kMinimum = 0.3;
    static constexpr double kMaximum = 0.9;

    // Shows `content` in a sheet over the window of `anchor`.
    static CalendarPageBottomSheet *showOver(QWidget *anchor, QWidget *content);

    QWidget *content() const { return _content; }
    QRect sheetRect() const;
    double heightFraction() const { return _fraction; }
    void setHeightFraction(double fraction);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CalendarPageBottomSheet(QWidget *window, QWidget *content);
    void place();

    QWidget *_content;
    double _fraction = kInitial;
    bool _dragging = false;
    QPointer<QWidget> _focusBefore;
};

// A vertical strip beside a collapsible panel: a chevron towards the panel while it is open;
// while it is closed an icon, the panel's name letter under letter and a chevron.
class CalendarPageToggleStrip : public QWidget {
    Q_OBJECT

public:
    // leading: the strip sits after its panel (the filter); otherwise before it (the event list).
    CalendarPageToggleStrip(bool leading, const QString &icon, QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const { return _open; }
    void setTexts(const QString &name, const QString &openTip, const QString &closeTip);

    // The closed strip's name as letters to stack one under another, or none when its letters
    // join into a word (Arabic): that is drawn whole, turned along the strip.
    static QStringList stackedLetters(const QString &name);

signals:
    void toggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTip();

    bool _leading;
    QString _icon;
    QString _name;
    QString _openTip;
    QString _closeTip;
    bool _open = false;
};

} // namespace kivelo
