/*
 * Shows the user's groups in a dialog and hands a tapped one to GroupChoice, which holds the list,
 * the busy and choosing states and the failure text. The dialog keeps no copy of that state: its
 * queries ask _choice, and two signals drive the display. groupsChanged makes the rows again
 * through rebuildList(); changed runs rebuild(), which only decides what is visible and enabled.
 * While a choice is under way, reject(), closeEvent() and logout are blocked.
 */
#include "ui/layout/desktop_group_switcher.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "ui/auth/group_choice.h"
#include "ui/auth/group_list_area.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/auth/scheme_colors.h"
#include "ui/components/loading_view.h"
#include "ui/components/plain_label.h"
#include "widgets/transition_set.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

namespace {

constexpr int kGroupRowFillMs = 200;

// One household of the list: its picture, its name and, for the current one, a check mark.
class GroupListItem : public GroupRowButton {
public:
    GroupListItem(const Group& group, bool isCurrent, const SchemeColors& scheme, QWidget* parent)
        : GroupRowButton(group, QStringLiteral("groupItem"), QMargins(10, 8, 10, 8), 10, 32, parent),
          _isCurrent(isCurrent), _scheme(scheme),
          _hover(new TransitionSet(kGroupRowFillMs, QEasingCurve::Linear, [this] { update(); }, this)) {
        setProperty("isCurrent", isCurrent);
        // Gives the transition its starting state before fill() first reads it.
        _hover->setTarget(QStringLiteral("hovered"), false);
        avatar()->setFill(isCurrent ? scheme.primary : withAlpha(scheme.primary, 0.15));
        // The letter size is a share of the 32-pixel picture: 32 * 0.45 = 14.4.
        avatar()->setFallbackLetter(NetworkAvatarView::initialOf(group.name()), isCurrent ? Qt::white : scheme.primary,
                                    32 * 0.45);
        // The label starts empty; resizeEvent() puts in the name, cut to the width the row really
        // has.
        auto* name = plainLabel(QString(), 13, isCurrent ? QFont::DemiBold : QFont::Normal, scheme.onSurface, this);
        name->setObjectName(QStringLiteral("groupName"));
        name->setMinimumWidth(0);
        // With the Ignored policy and no minimum width, a long name cannot widen the row; the
        // label takes whatever space is left over.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _name = name;
        _fullName = group.name();
        row()->addWidget(name, 1);
        if (isCurrent) {
            auto* check = new MaterialIconView(QStringLiteral("check"), 16, scheme.primary, this);
            check->setObjectName(QStringLiteral("currentMark"));
            row()->addWidget(check);
        }
    }

    // The width is a fixed 200, whatever the name's length; only the height comes from the layout.
    QSize sizeHint() const override { return {200, layout()->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        // Shortens from _fullName and not from the label's text, so a row that grows wider gets
        // its letters back. A negative width counts as 0.
        _name->setText(_name->fontMetrics().elidedText(_fullName, Qt::ElideRight, qMax(0, _name->width())));
    }
    void enterEvent(QEnterEvent* event) override {
        // The current row gets the target false even under the pointer, so it does not shade.
        _hover->setTarget(QStringLiteral("hovered"), !_isCurrent);
        GroupRowButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        _hover->setTarget(QStringLiteral("hovered"), false);
        GroupRowButton::leaveEvent(event);
    }
    // The row's background changes over 200 ms (a row under the pointer shades a little).
    QColor fill() const override {
        // The current row is tinted with the primary colour; the others use a fixed grey for the
        // dark or light scheme.
        const QColor fill = _isCurrent ? withAlpha(_scheme.primary, 0.10)
                                       : (_scheme.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xF2, 0xF2, 0xF7));
        // A dark row gets lighter and a light one darker, so the change shows in both schemes.
        // darker(105) divides the brightness by 1.05: 247 becomes about 235.
        const QColor hovered = _scheme.dark ? fill.lighter(125) : fill.darker(105);
        return blendColors(fill, hovered, _hover->value(QStringLiteral("hovered")));
    }

private:
    bool _isCurrent;
    SchemeColors _scheme;
    QLabel* _name;
    QString _fullName;
    TransitionSet* _hover;
};

}  // namespace

// The sections for error, spinner, empty text and list are all added to the column here, one below
// the other; rebuild() later shows those that apply.
DesktopGroupSwitcher::DesktopGroupSwitcher(std::optional<Group> currentGroup, SwitchCallback onSwitch,
                                           std::function<void()> onLogout, QWidget* parent)
    : DialogFrame(320, parent), _currentGroup(std::move(currentGroup)), _onSwitch(std::move(onSwitch)),
      _onLogout(std::move(onLogout)), _choice(new GroupChoice(QStringLiteral("DesktopGroupSwitcher"), this)) {
    setObjectName(QStringLiteral("DesktopGroupSwitcher"));
    setCardMaximumHeight(450);
    const SchemeColors scheme = SchemeColors::current();
    const AppColors colors = AppTheme::colors();

    QVBoxLayout* column = cardLayout();
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(0);

    auto* titleRow = new QHBoxLayout();
    auto* title = plainLabel(t().auth().switchGroup(), 16, QFont::DemiBold, scheme.onSurface, this);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title, 1);
    _closeButton = new QPushButton(this);
    _closeButton->setObjectName(QStringLiteral("closeButton"));
    _closeButton->setFlat(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("close"), 20, colors.secondaryLabel(), 2.0)));
    _closeButton->setIconSize(QSize(20, 20));
    _closeButton->setFixedSize(28, 28);
    _closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(_closeButton, &QPushButton::clicked, this, &DesktopGroupSwitcher::reject);
    titleRow->addWidget(_closeButton);
    column->addLayout(titleRow);

    // Used only while the constructor runs, so the reference to the local `colors` stays valid.
    // Each call makes a new line, as one widget cannot stand in two places of a layout.
    const auto divider = [this, &colors] {
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, colors.separator());
        line->setPalette(palette);
        return line;
    };
    column->addSpacing(12);
    column->addWidget(divider());
    column->addSpacing(12);

    auto* errorBox = new QFrame(this);
    errorBox->setObjectName(QStringLiteral("errorBox"));
    // The selector names the frame alone, so the label inside gets neither the background nor the
    // corners.
    errorBox->setStyleSheet(QStringLiteral("#errorBox { background: #FFEBEE; border-radius: 8px; }"));
    auto* errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setContentsMargins(10, 8, 10, 8);
    _errorLabel = plainLabel(QString(), 12, QFont::Normal, QColor(0xC6, 0x28, 0x28), errorBox);
    _errorLabel->setObjectName(QStringLiteral("errorText"));
    _errorLabel->setWordWrap(true);
    // The card's 320 less its side margins of 16 and the box's own of 10 leaves 268. A fixed width
    // lets the wrapped text work out its height.
    _errorLabel->setFixedWidth(320 - 2 * 16 - 2 * 10);
    _errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(_errorLabel);
    // An outer widget carries the 8-pixel gap under the box, so hiding it removes the gap along
    // with the error.
    _errorBox = new QWidget(this);
    auto* errorSection = new QVBoxLayout(_errorBox);
    errorSection->setContentsMargins(0, 0, 0, 8);
    errorSection->addWidget(errorBox);
    column->addWidget(_errorBox);

    _spinner = new QWidget(this);
    _spinner->setObjectName(QStringLiteral("spinner"));
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->setContentsMargins(0, 16, 0, 16);
    spinnerLayout->addWidget(new LoadingView(_spinner));
    column->addWidget(_spinner);

    _emptyLabel = plainLabel(t().auth().noGroups(), 14, QFont::Normal, scheme.onSurfaceVariant, this);
    _emptyLabel->setObjectName(QStringLiteral("emptyLabel"));
    _emptyLabel->setAlignment(Qt::AlignCenter);
    _emptyLabel->setMinimumHeight(48);
    column->addWidget(_emptyLabel);

    _listArea = new GroupListArea(40, 6, this);
    // Keeps a long list from pushing the logout button out of the card, whose height is limited to
    // 450.
    _listArea->setMaximumHeight(260);
    column->addWidget(_listArea);

    column->addSpacing(12);
    column->addWidget(divider());
    column->addSpacing(12);

    const QColor red(0xF4, 0x43, 0x36);
    _logoutButton = new QPushButton(t().settings().logout(), this);
    _logoutButton->setObjectName(QStringLiteral("logoutButton"));
    _logoutButton->setCursor(Qt::PointingHandCursor);
    _logoutButton->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("logout"), 18, red, 2.0)));
    _logoutButton->setIconSize(QSize(18, 18));
    _logoutButton->setStyleSheet(QStringLiteral("QPushButton { color: #F44336; background: transparent; border: none;"
                                                " padding: 6px 8px; font-size: 14px; }"
                                                " QPushButton:hover { background: rgba(244, 67, 54, 20);"
                                                " border-radius: 8px; }"));
    connect(_logoutButton, &QPushButton::clicked, this, [this] {
        // Checks the state again although rebuild() also disables the button, and allows for an
        // empty callback. Nothing here closes the dialog.
        if (!isSwitching() && _onLogout) {
            _onLogout();
        }
    });
    column->addWidget(_logoutButton);

    // Both signals are connected before load(), so a result that comes at once is not missed. The
    // rebuild() in between sets the first visibility; without it the error box, spinner, empty
    // text and list would all start out visible.
    connect(_choice, &GroupChoice::changed, this, &DesktopGroupSwitcher::rebuild);
    connect(_choice, &GroupChoice::groupsChanged, this, &DesktopGroupSwitcher::rebuildList);
    rebuild();
    _choice->load();
}

bool DesktopGroupSwitcher::isLoading() const { return _choice->isBusy(); }

bool DesktopGroupSwitcher::isSwitching() const { return _choice->isChoosing(); }

std::optional<QString> DesktopGroupSwitcher::errorText() const { return _choice->failure(); }

// A tap does nothing while _choice is busy, so a second choice cannot start on top of the first.
// Tapping the current group closes the dialog without calling _onSwitch; for another group the
// callback is passed to _choice.
void DesktopGroupSwitcher::selectGroup(const Group& group) {
    if (isLoading()) {
        return;
    }
    // The current household: nothing to switch.
    if (_currentGroup && _currentGroup->id() == group.id()) {
        accept();
        return;
    }
    _choice->choose(group, _onSwitch);
}

// The close button and Escape both end up here, so this one check keeps the dialog open during a
// switch.
void DesktopGroupSwitcher::reject() {
    if (isSwitching()) {
        return;
    }
    QDialog::reject();
}

void DesktopGroupSwitcher::closeEvent(QCloseEvent* event) {
    if (isSwitching()) {
        // A close request for the window arrives as an event, so the check is made here as well,
        // and ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Old rows are removed first, so a repeated call does not add the groups twice.
void DesktopGroupSwitcher::rebuildList() {
    _listArea->clearRows();
    const SchemeColors scheme = SchemeColors::current();
    // A missing list counts as an empty one. value_or() returns a copy that lives as long as the
    // loop.
    for (const Group& group : _choice->groups().value_or(QList<Group>())) {
        const bool isCurrent = _currentGroup && _currentGroup->id() == group.id();
        auto* item = new GroupListItem(group, isCurrent, scheme, _listArea->rows());
        // The group is captured by value: the loop's list is gone by the time a click comes.
        connect(item, &QAbstractButton::clicked, this, [this, group] { selectGroup(group); });
        _listArea->addRow(item);
    }
}

// Of the spinner, the empty text and the list, exactly one is shown: busy wins, then the list if
// it has groups. The error box is separate and can stand above any of them, for example with the
// empty text when there is a failure and no list.
void DesktopGroupSwitcher::rebuild() {
    const auto& groups = _choice->groups();
    const bool hasGroups = groups && !groups->isEmpty();
    const bool busy = _choice->isBusy();
    _errorBox->setVisible(_choice->failure().has_value());
    _errorLabel->setText(_choice->failure().value_or(QString()));
    _spinner->setVisible(busy);
    _emptyLabel->setVisible(!busy && !hasGroups);
    _listArea->setVisible(!busy && hasGroups);
    // Depends on isSwitching() and not on `busy`, so being busy without a switch leaves both
    // buttons usable.
    _closeButton->setEnabled(!isSwitching());
    _logoutButton->setEnabled(!isSwitching());
}

}  // namespace kivelo
