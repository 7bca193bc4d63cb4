#pragma once

#include "design_system/app_colors.h"
#include "state/navigation_state.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace kivelo {

class ProviderContainer;
class TransitionSet;

// The frame every dashboard card shares: an icon and a title that lead to the feature's page, a
// "See all" action that does the same, a divider and a body that is the loading indicator, an
// error, an empty message or the card's own content. A failed card offers no retry: it loads
// again when the dashboard is shown again or its source is reloaded elsewhere.
class DashboardCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int kMinHeight = 280;
    static constexpr int kRadius = 16;

    enum class Body { loading, error, empty, content };

    // `title` gives the title in the current language; `iconPath` is an SVG resource drawn in `tint`.
    DashboardCard(std::function<QString()> title, QString iconPath, AppColorSlot tint,
                  std::function<void()> onNavigate, QWidget *parent = nullptr);

    void showLoading();
    void showError(const QString &message);
    void showEmpty(const QString &materialIcon, const QString &message);
    // Takes ownership of `content`.
    void showContent(QWidget *content);

    Body body() const { return _body; }
    QString errorMessage() const { return _errorMessage; }
    QString emptyMessage() const { return _emptyMessage; }
    QWidget *header() const { return _header; }
    QAbstractButton *seeAllButton() const { return _seeAll; }
    QWidget *content() const { return _body == Body::content ? _bodyWidget : nullptr; }
    // The shadow's change under the pointer, and the shadow as it stands: its blur radius and
    // colour (black at 4 % with a blur of 10, deepening to 6 % and 12 under the pointer).
    const TransitionSet *hoverTransition() const { return _hover; }
    double shadowBlur() const;
    QColor shadowColor() const;
    // The room the shadow takes beyond the card on every side.
    static int shadowMargin();
    // Paints the card's shadow around `card` (the card's rectangle in the painter's coordinates).
    void paintShadow(QPainter &painter, const QRectF &card, qreal devicePixelRatio) const;

    // At least kMinHeight tall, and never shorter than its header and body want: a page shorter
    // than its cards scrolls instead of laying their rows out under their text's height.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setBody(QWidget *body, Body kind);
    // Asks the backdrop under the card to paint its shadow again.
    void updateShadow();

    QWidget *_header = nullptr;
    QAbstractButton *_seeAll = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QWidget *_bodyWidget = nullptr;
    Body _body = Body::loading;
    QString _errorMessage;
    QString _emptyMessage;
    TransitionSet *_hover = nullptr;
};

// The surface the dashboard cards lie on: it paints their shadows, which reach past the cards
// (a card cannot paint outside itself). A shadow is drawn once per card size and copied after
// that; a blur effect on each card would render and blur the card again on every repaint inside
// it (each frame of its loading ring, each hover fade of a row).
class DashboardCardBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit DashboardCardBackdrop(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A card (or the row holding it) that moves, resizes, shows or hides takes its shadow along:
    // the shadow reaches past the area such a change repaints on its own.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchCards();
};

// "See all" and a chevron in the accent colour, drawn lighter while the pointer is over it.
class DashboardSeeAllButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DashboardSeeAllButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool _hovered = false;
};

// A list row of a card: fills with the hover colour while the pointer is over it, and runs its
// action (if any) on a click that no child button took.
class DashboardRow : public QWidget {
    Q_OBJECT

public:
    explicit DashboardRow(std::function<void()> action = {}, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

public:
    // The fill's change under the pointer.
    const TransitionSet *hoverTransition() const { return _hover; }

private:
    std::function<void()> _action;
    TransitionSet *_hover;
};

// An SVG resource with every shape filled in a theme colour.
class DashboardSvgIcon : public QWidget {
public:
    DashboardSvgIcon(QString path, AppColorSlot tint, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _path;
    AppColorSlot _tint;
    int _size;
};

// The empty square or circle of a list row (a look only: it takes no clicks unless made a button).
class DashboardMarkBox : public QAbstractButton {
    Q_OBJECT

public:
    enum class Shape { square, circle };
    explicit DashboardMarkBox(Shape shape, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Shape _shape;
};

// One line of (user) text in a theme colour, cut with an ellipsis to the width it gets; placed at
// the leading edge.
class DashboardText : public QWidget {
public:
    DashboardText(const QString &text, int pixelSize, QFont::Weight weight, AppColorSlot slot,
                  QWidget *parent = nullptr);
    void setText(const QString &text);
    void setSlot(AppColorSlot slot);
    void setColor(const QColor &color); // a colour of its own instead of a slot's
    const QString &text() const { return _text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString _text;
    AppColorSlot _slot;
    std::optional<QColor> _color;
};

namespace dashboard {
// The page a card leads to: asks the desktop layout to show it.
std::function<void()> navigateTo(ProviderContainer &container, DesktopPage page);
// The resource path of a card icon by its file name ("calendar-lines.svg").
QString iconPath(const char *fileName);
// "+N more" under a card's list when it shows fewer rows than there are.
QLabel *moreLine(int count, QWidget *parent);
} // namespace dashboard

} // namespace kivelo
