#pragma once

#include <QString>
#include <QWidget>

namespace kivelo {

// A short message at the bottom of the window that goes away by itself after a few seconds. The
// layout's shared snack bar can replace it; until then the todo screens use this one.
class TodoSnackBar : public QWidget {
    Q_OBJECT

public:
    // Shows `text` over the top-level window of `anchor` (replacing one already shown there).
    static TodoSnackBar *show(QWidget *anchor, const QString &text);
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TodoSnackBar(QWidget *window, const QString &text);
    void place();
};

} // namespace kivelo
