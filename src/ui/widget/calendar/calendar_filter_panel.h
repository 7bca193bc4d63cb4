#pragma once

#include "reactive/reactive.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class FlowLayout;

// One colour label as a filter chip: its colour mark, its name and a check while its events are
// shown; faded and struck through while they are hidden.
class CalendarFilterChip : public QAbstractButton {
    Q_OBJECT

public:
    CalendarFilterChip(const QString &code, const QString &label, const QColor &color, bool hidden,
                       QWidget *parent = nullptr);

    QString code() const { return _code; }
    bool isHiddenColor() const { return _hidden; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _code;
    QColor _color;
    bool _hidden;
};

// The calendar's filter panel: the group's colour labels as chips that hide or show the events
// of their colour code at once, and a clear button while anything is hidden.
class CalendarFilterPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 280;

    explicit CalendarFilterPanel(ProviderContainer &container, QWidget *parent = nullptr);

    QList<CalendarFilterChip *> chips() const;
    QPushButton *clearButton() const { return _clear; }

private:
    void renderHeader();
    void renderBody();

    WidgetRef _ref;
    QLabel *_title = nullptr;
    QLabel *_section = nullptr;
    QPushButton *_clear = nullptr;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
};

} // namespace kivelo
