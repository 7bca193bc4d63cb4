/*
 * Shows the groups to choose from in a centred card, with buttons to reload and to log out.
 * GroupChoice holds the busy flag, the failure and the groups, and the page mirrors them: the
 * changed signal leads to rebuild(), which shows and hides the parts of the card, and
 * groupsChanged leads to rebuildList(), which makes new tiles. A click on a tile goes back to
 * GroupChoice together with the page's selection callback. Theme colours are applied by
 * applyColors(), which relies on the widgets the constructor has built.
 */
#include "ui/auth/desktop_group_list_page.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translations.h"
#include "ui/auth/busy_overlay.h"
#include "ui/auth/group_choice.h"
#include "ui/auth/group_list_area.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/auth/scheme_colors.h"
#include "ui/auth/window_title_bar.h"
#include "ui/components/loading_view.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

namespace {

// A style sheet rather than the palette: the scroll area below re-resolves the palettes of what
// it holds.
void setTextColor(QWidget* widget, const QColor& color) {
    // HexArgb writes the alpha too (#AARRGGBB); the default form of name() would drop it and make
    // translucent colours opaque.
    widget->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
}

QLabel* listLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Group names pass through here, so markup in a name is shown as typed instead of being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// One group of the list: avatar, name and a chevron on a rounded surface; a click chooses it.
class GroupTile : public GroupRowButton {
public:
    // The scheme's colours are taken once, at construction. A tile does not follow a theme change;
    // the page replaces its tiles instead.
    GroupTile(const Group& group, const SchemeColors& scheme, QWidget* parent)
        : GroupRowButton(group, QStringLiteral("groupTile"), QMargins(12, 10, 12, 10), 12, 40, parent),
          _dark(scheme.dark), _ink(scheme.onSurface) {
        _grow.setDuration(280);
        _grow.setStartValue(0.0);
        _grow.setEndValue(1.0);
        _grow.setEasingCurve(QEasingCurve::OutCubic);
        connect(&_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _spread = v.toReal();
            update();
        });
        // A press shorter than the 280 ms of growth has already been released by now, so the fade
        // that had to wait starts here.
        connect(&_grow, &QVariantAnimation::finished, this, [this] { fadeWhenSpread(); });
        _fade.setDuration(220);
        _fade.setStartValue(1.0);
        _fade.setEndValue(0.0);
        connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            _opacity = v.toReal();
            update();
        });
        avatar()->setFill(withAlpha(scheme.primary, 0.15));
        avatar()->setFallbackLetter(NetworkAvatarView::initialOf(group.name()), scheme.primary, 16);
        auto* name = listLabel(group.name(), 14, QFont::Medium, this);
        name->setObjectName(QStringLiteral("groupName"));
        setTextColor(name, scheme.onSurface);
        // The stretch gives the name all the spare width, which keeps the chevron at the far end
        // of the row.
        row()->addWidget(name, 1);
        // The chevron points onward in the reading direction.
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        row()->addWidget(new MaterialIconView(rightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
                                              20, scheme.onSurfaceVariant, this));
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }

    // How far the press's ripple has spread (0 to 1) and how strongly it shows (0: gone).
    qreal rippleSpread() const { return _spread; }
    qreal rippleOpacity() const { return _opacity; }

protected:
    QColor fill() const override {
        const QColor fill = _dark ? QColor(0x24, 0x24, 0x24) : QColor(0xF5, 0xF5, 0xF5);
        if (underMouse()) {
            // A factor below 100 makes darker() lighten: in the dark theme 0x24 (36) becomes about
            // 51, since 36 * 100 / 70 = 51.4. In the light theme 104 darkens 245 to about 235.
            return fill.darker(_dark ? 70 : 104);
        }
        return fill;
    }

    // A press answers with an ink ripple: a circle of the on-surface colour spreading from the
    // pressed point over the whole tile, clipped to its corners, fading once the press ends.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) startRipple(event->position());
        GroupRowButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        GroupRowButton::mouseReleaseEvent(event);
        // While the circle is still growing this only records the release; the end of the growth
        // then starts the fade.
        _released = true;
        fadeWhenSpread();
    }
    void keyPressEvent(QKeyEvent* event) override {
        // A held key sends repeated presses, which would restart the ripple again and again. A key
        // has no position, so the circle starts from the middle.
        if (!event->isAutoRepeat() && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
            startRipple(QPointF(width() / 2.0, height() / 2.0));
        }
        GroupRowButton::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        GroupRowButton::keyReleaseEvent(event);
        // Auto-repeat also sends releases while the key is still down; only the real one ends the
        // press.
        if (!event->isAutoRepeat()) {
            _released = true;
            fadeWhenSpread();
        }
    }

    void paintEvent(QPaintEvent* event) override {
        // The base paints first so that the ink lies over the surface. Child widgets are painted
        // after their parent, so the avatar, name and chevron stay on top of the ink.
        GroupRowButton::paintEvent(event);
        if (_opacity <= 0) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 8, 8);
        painter.setClipPath(tile);
        QColor ink = _ink;
        // The ink is at most 12 % opaque; halfway through the fade it is at 6 %.
        ink.setAlphaF(0.12 * _opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        // The farthest corner from the pressed point bounds the circle.
        const QRectF r = rect();
        qreal reach = 0;
        for (const QPointF corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            reach = std::max(reach, QLineF(_origin, corner).length());
        }
        // The circle starts at a fifth of its reach and ends exactly at the farthest corner. On a
        // tile of 80 by 60 pressed in its top left corner the reach is 100, so the radius runs
        // from 20 through 60 at half spread to 100.
        const qreal radius = reach * (0.2 + 0.8 * _spread);
        painter.drawEllipse(_origin, radius, radius);
    }

private:
    // Restarts the ripple from a new point, even in the middle of an earlier one. The running fade
    // has to stop, or its next value would overwrite the opacity set here.
    void startRipple(QPointF at) {
        _origin = at;
        _released = false;
        _opacity = 1;
        _spread = 0;
        _fade.stop();
        _grow.stop();
        _grow.start();
    }
    // Called both on release and when the growth ends; whichever comes later starts the fade. The
    // opacity test ignores a release with no ripple showing, and the test of the fade's state
    // keeps a second call from restarting it.
    void fadeWhenSpread() {
        if (_released && _opacity > 0 && _grow.state() != QAbstractAnimation::Running &&
            _fade.state() != QAbstractAnimation::Running) {
            _fade.start();
        }
    }

private:
    bool _dark;
    QColor _ink;
    QPointF _origin;
    qreal _spread = 0;
    qreal _opacity = 0;
    // True while no press is being held, which is also the state before the first one.
    bool _released = true;
    QVariantAnimation _grow;
    QVariantAnimation _fade;
};

// A rounded, bordered surface. The colours are plain fields, so whoever changes them must call
// update() to have them painted.
class Card : public QWidget {
public:
    using QWidget::QWidget;
    QColor fill;
    QColor border;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole line
        // inside the widget: at a width of 360 the path runs from 0.5 to 359.5 and the stroke from
        // 0 to 360.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }
};

// Sets only what is the same in both themes; the outline, text colour and icon come from
// applyColors().
QPushButton* outlinedButton(const QString& objectName, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFixedHeight(40);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(18, 18));
    return button;
}

}  // namespace

// Builds all the widgets first, then connects the signals, and only then colours, fills and loads.
// Either callback may be kept for the page's whole life, so what it captures must live as long.
DesktopGroupListPage::DesktopGroupListPage(GroupSelected onGroupSelected, std::function<void()> onLogout,
                                           QWidget* parent)
    : QWidget(parent), _onGroupSelected(std::move(onGroupSelected)), _onLogout(std::move(onLogout)),
      _choice(new GroupChoice(QStringLiteral("DesktopGroupListPage"), this)) {
    setObjectName(QStringLiteral("DesktopGroupListPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _titleBar = new WindowTitleBar(this);
    outer->addWidget(_titleBar);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("groupListBody"));
    outer->addWidget(body, 1);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setAlignment(Qt::AlignCenter);

    auto* card = new Card(body);
    _card = card;
    card->setObjectName(QStringLiteral("groupListCard"));
    card->setFixedWidth(360);
    // The card grows with its content up to this height. Beyond it the list area, the only
    // stretched item in the column, gets what the other parts leave.
    card->setMaximumHeight(500);
    bodyLayout->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    // Each line is recorded in _dividers so that applyColors() can reach it. Without the automatic
    // fill the palette colour set there would not be painted.
    const auto divider = [this, card] {
        auto* line = new QWidget(card);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        _dividers.append(line);
        return line;
    };

    _heading = listLabel(t().auth().selectGroup(), 20, QFont::DemiBold, card);
    _heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(_heading);
    TextBinding::bind(_heading, [label = _heading] { label->setText(t().auth().selectGroup()); });
    column->addSpacing(8);
    column->addWidget(divider());
    column->addSpacing(16);

    _errorSection = new QWidget(card);
    _errorSection->setObjectName(QStringLiteral("errorSection"));
    auto* errorSectionLayout = new QVBoxLayout(_errorSection);
    // The gap below the box belongs to the section itself, so it disappears together with a hidden
    // error.
    errorSectionLayout->setContentsMargins(0, 0, 0, 16);
    auto* errorBox = new QFrame(_errorSection);
    errorBox->setObjectName(QStringLiteral("errorBox"));
    // The error box and its text have fixed colours in both themes, and applyColors() leaves them
    // alone.
    errorBox->setStyleSheet(QStringLiteral("#errorBox { background: #FFEBEE; border-radius: 8px; }"));
    auto* errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setContentsMargins(12, 12, 12, 12);
    _errorText = listLabel(QString(), 12, QFont::Normal, errorBox);
    _errorText->setObjectName(QStringLiteral("errorText"));
    _errorText->setWordWrap(true);
    // 360 less the card's margins (48) and the box's own (24) leaves 288 pixels.
    _errorText->setFixedWidth(360 - 2 * 24 - 2 * 12); // a fixed width lets the wrapped text take its height
    _errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(_errorText, QColor(0xD3, 0x2F, 0x2F));
    errorLayout->addWidget(_errorText);
    errorSectionLayout->addWidget(errorBox);
    column->addWidget(_errorSection);

    _spinner = new QWidget(card);
    _spinner->setObjectName(QStringLiteral("cardSpinner"));
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->setContentsMargins(32, 32, 32, 32);
    spinnerLayout->addWidget(new LoadingView(_spinner));
    column->addWidget(_spinner);

    _emptyState = new QWidget(card);
    _emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* emptyLayout = new QVBoxLayout(_emptyState);
    emptyLayout->setContentsMargins(0, 32, 0, 32);
    emptyLayout->setSpacing(0);
    // The colour is a placeholder; applyColors() sets the real one before the constructor ends.
    emptyLayout->addWidget(new MaterialIconView(QStringLiteral("groups"), 48, QColor(), _emptyState), 0,
                           Qt::AlignHCenter);
    emptyLayout->addSpacing(16);
    auto* noGroups = listLabel(t().auth().noGroups(), 16, QFont::Normal, _emptyState);
    noGroups->setAlignment(Qt::AlignHCenter);
    TextBinding::bind(noGroups, [noGroups] { noGroups->setText(t().auth().noGroups()); });
    emptyLayout->addWidget(noGroups);
    emptyLayout->addSpacing(8);
    auto* onMobile = listLabel(t().auth().createGroupOnMobile(), 12, QFont::Normal, _emptyState);
    onMobile->setAlignment(Qt::AlignHCenter);
    TextBinding::bind(onMobile, [onMobile] { onMobile->setText(t().auth().createGroupOnMobile()); });
    onMobile->setWordWrap(true);
    onMobile->setFixedWidth(360 - 2 * 24);
    emptyLayout->addWidget(onMobile);
    column->addWidget(_emptyState);

    _listArea = new GroupListArea(60, 8, card);
    column->addWidget(_listArea, 1);

    column->addSpacing(16);
    column->addWidget(divider());
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    _reloadButton = outlinedButton(QStringLiteral("reloadButton"), t().auth().reloadGroups(), card);
    _logoutButton = outlinedButton(QStringLiteral("logoutButton"), t().auth().logout(), card);
    TextBinding::bind(this, [reload = _reloadButton, logout = _logoutButton] {
        reload->setText(t().auth().reloadGroups());
        logout->setText(t().auth().logout());
    });
    buttons->addWidget(_reloadButton, 1);
    buttons->addWidget(_logoutButton);
    column->addLayout(buttons);

    // The parent is the body, not the page, so the title bar stays uncovered and usable while the
    // overlay is shown.
    _overlay = new BusyOverlay(body);

    connect(_reloadButton, &QPushButton::clicked, _choice, &GroupChoice::load);
    connect(_logoutButton, &QPushButton::clicked, this, [this] {
        if (_onLogout) {
            _onLogout();
        }
    });
    // Tiles keep the colours they were made with, so they have to be made anew after a theme
    // change.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        applyColors();
        rebuildList();
    });
    // The two signals are handled apart: rebuild() leaves the existing tiles alone, while
    // rebuildList() discards them along with any ripple in progress.
    connect(_choice, &GroupChoice::changed, this, &DesktopGroupListPage::rebuild);
    connect(_choice, &GroupChoice::groupsChanged, this, &DesktopGroupListPage::rebuildList);
    applyColors();
    rebuild();
    // Comes last because loading may report changes at once, and the slots need both the
    // connections and the finished widgets.
    _choice->load();
}

// This and the two getters below read GroupChoice directly; the page holds no copy that could fall
// behind.
bool DesktopGroupListPage::isLoading() const { return _choice->isBusy(); }

std::optional<QString> DesktopGroupListPage::errorMessage() const { return _choice->failure(); }

std::optional<QList<Group>> DesktopGroupListPage::groups() const { return _choice->groups(); }

// Replaces all rows. Groups not loaded yet count as an empty list, which leaves the area without
// tiles.
void DesktopGroupListPage::rebuildList() {
    _listArea->clearRows();
    const SchemeColors scheme = SchemeColors::current();
    for (const Group& group : _choice->groups().value_or(QList<Group>())) {
        auto* tile = new GroupTile(group, scheme, _listArea->rows());
        // The group is captured by value, as the loop's reference is gone by the time of a click.
        connect(tile, &QAbstractButton::clicked, this, [this, group] { _choice->choose(group, _onGroupSelected); });
        _listArea->addRow(tile);
    }
    _listArea->rowLayout()->addStretch(0);
    // Tells the card's layout to ask for the area's size again now that the rows have changed.
    _listArea->updateGeometry();
}

// Derives every visibility from the busy flag, the failure and the groups, so it can run at any
// time and in any order. Busy without groups shows the spinner alone; busy with groups adds the
// overlay and hides the list. When idle, either the list or the empty state is shown. The error
// section is independent of these: a failed first load shows it above the empty state.
void DesktopGroupListPage::rebuild() {
    const auto& groups = _choice->groups();
    const bool hasGroups = groups && !groups->isEmpty();
    const bool busy = _choice->isBusy();
    _errorSection->setVisible(_choice->failure().has_value());
    _errorText->setText(_choice->failure().value_or(QString()));
    _spinner->setVisible(busy);
    _emptyState->setVisible(!busy && !hasGroups);
    _listArea->setVisible(!busy && hasGroups);
    _reloadButton->setEnabled(!busy);
    _logoutButton->setEnabled(!busy);
    // has_value() rather than hasGroups: a loaded but empty list also gets the overlay on a
    // reload, while the first load does not.
    _overlay->setVisible(busy && groups.has_value());
}

void DesktopGroupListPage::applyColors() {
    const AppColors colors = AppTheme::colors();
    const SchemeColors scheme = SchemeColors::current();
    _titleBar->setColors({colors.background(), colors.border(), colors.label(), colors.secondaryLabel(),
                          colors.quaternaryLabel()});
    // Valid because the constructor stores a Card here; the type is local to this file, so the
    // member is held as a plain widget.
    auto* card = static_cast<Card*>(_card);
    card->fill = scheme.dark ? QColor(0x1A, 0x1A, 0x1A) : Qt::white;
    card->border = scheme.dark ? QColor(0x2A, 0x2A, 0x2A) : QColor(0xE5, 0xE5, 0xE5);
    card->update();
    for (QWidget* line : _dividers) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, card->border);
        line->setPalette(palette);
    }
    setTextColor(_heading, scheme.onSurface);
    for (auto* label : _emptyState->findChildren<QLabel*>()) {
        setTextColor(label, scheme.onSurfaceVariant);
    }
    // The result is not checked for null: the empty state must keep its icon as a child.
    _emptyState->findChild<MaterialIconView*>()->setColor(scheme.onSurfaceVariant);
    // The colour is part of the pixmap, so the icon has to be drawn again on each theme change.
    _reloadButton->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("refresh"), 18, scheme.onSurface, 2.0)));
    _reloadButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: 1px solid %2; border-radius: 8px;"
                       " padding: 0 12px; font-size: 14px; } QPushButton:disabled { color: %3; }")
            .arg(scheme.onSurface.name(QColor::HexArgb), scheme.dark ? QStringLiteral("#3A3A3A") : QStringLiteral("#CCCCCC"),
                 withAlpha(scheme.onSurface, 0.38).name(QColor::HexArgb)));
    const QColor red(0xF4, 0x43, 0x36);
    _logoutButton->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("logout"), 18, red, 2.0)));
    // The disabled red has an alpha of 97 out of 255, the same 38 % as the disabled text of the
    // reload button (255 * 0.38 = 96.9).
    _logoutButton->setStyleSheet(
        QStringLiteral("QPushButton { color: #F44336; background: transparent; border: 1px solid %1;"
                       " border-radius: 8px; padding: 0 12px; font-size: 14px; }"
                       " QPushButton:disabled { color: rgba(244, 67, 54, 97); }")
            .arg(scheme.dark ? QStringLiteral("#D32F2F") : QStringLiteral("#E57373")));
    // The page's background is read from the current scheme on each paint, so a repaint is enough
    // to change it.
    update();
}

void DesktopGroupListPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), SchemeColors::current().surface);
}

}  // namespace kivelo
