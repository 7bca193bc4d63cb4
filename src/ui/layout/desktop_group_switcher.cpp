#include "ui/layout/desktop_group_switcher.h"

#include "foundation/color_util.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "ui/auth/group_list_area.h"
#include "ui/auth/group_selection.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/auth/scheme_colors.h"
#include "ui/components/loading_view.h"
#include "ui/components/plain_label.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

namespace {

// One household of the list: its picture, its name and, for the current one, a check mark.
class GroupListItem : public QAbstractButton {
public:
    GroupListItem(const Group& group, bool isCurrent, const SchemeColors& scheme, QWidget* parent)
        : QAbstractButton(parent), _isCurrent(isCurrent), _scheme(scheme) {
        setObjectName(QStringLiteral("groupItem"));
        setProperty("groupId", group.id());
        setProperty("isCurrent", isCurrent);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setText(group.name());
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        row->setSpacing(10);
        auto* avatar = new NetworkAvatarView(32, 8, this);
        avatar->setObjectName(QStringLiteral("groupAvatar"));
        avatar->setFill(isCurrent ? scheme.primary : withAlpha(scheme.primary, 0.15));
        avatar->setFallbackLetter(NetworkAvatarView::initialOf(group.name()), isCurrent ? Qt::white : scheme.primary,
                                  32 * 0.45);
        avatar->setUrl(group.avatarUrl());
        row->addWidget(avatar);
        auto* name = plainLabel(QString(), 13, isCurrent ? QFont::DemiBold : QFont::Normal, scheme.onSurface, this);
        name->setObjectName(QStringLiteral("groupName"));
        name->setMinimumWidth(0);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        _name = name;
        _fullName = group.name();
        row->addWidget(name, 1);
        if (isCurrent) {
            auto* check = new MaterialIconView(QStringLiteral("check"), 16, scheme.primary, this);
            check->setObjectName(QStringLiteral("currentMark"));
            row->addWidget(check);
        }
    }

    QSize sizeHint() const override { return {200, layout()->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractButton::resizeEvent(event);
        _name->setText(_name->fontMetrics().elidedText(_fullName, Qt::ElideRight, qMax(0, _name->width())));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = _isCurrent ? withAlpha(_scheme.primary, 0.10)
                                 : (_scheme.dark ? QColor(0x2C, 0x2C, 0x2E) : QColor(0xF2, 0xF2, 0xF7));
        if (!_isCurrent && underMouse()) {
            fill = _scheme.dark ? fill.lighter(125) : fill.darker(105);
        }
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppTheme::colors().accent(), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    bool _isCurrent;
    SchemeColors _scheme;
    QLabel* _name;
    QString _fullName;
};

}  // namespace

DesktopGroupSwitcher::DesktopGroupSwitcher(std::optional<Group> currentGroup, SwitchCallback onSwitch,
                                           std::function<void()> onLogout, QWidget* parent)
    : DialogFrame(320, parent), _currentGroup(std::move(currentGroup)), _onSwitch(std::move(onSwitch)),
      _onLogout(std::move(onLogout)), _preferencesService(), _groupDataSource(_preferencesService) {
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
    errorBox->setStyleSheet(QStringLiteral("#errorBox { background: #FFEBEE; border-radius: 8px; }"));
    auto* errorLayout = new QVBoxLayout(errorBox);
    errorLayout->setContentsMargins(10, 8, 10, 8);
    _errorLabel = plainLabel(QString(), 12, QFont::Normal, QColor(0xC6, 0x28, 0x28), errorBox);
    _errorLabel->setObjectName(QStringLiteral("errorText"));
    _errorLabel->setWordWrap(true);
    _errorLabel->setFixedWidth(320 - 2 * 16 - 2 * 10);
    _errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(_errorLabel);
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
        if (!_switching && _onLogout) {
            _onLogout();
        }
    });
    column->addWidget(_logoutButton);

    rebuild();
    launch(loadGroups(), QStringLiteral("DesktopGroupSwitcher"));
}

QCoro::Task<> DesktopGroupSwitcher::loadGroups() {
    const ObjectGuard guard(this);
    _isLoading = true;
    _errorText.reset();
    rebuild();
    auto loaded = co_await GroupSelection::loadGroups(_groupDataSource);
    if (!guard) {
        co_return;
    }
    if (loaded.value) {
        _groups = std::move(loaded.value);
        rebuildList();
    } else {
        _errorText = loaded.failure;
    }
    _isLoading = false;
    rebuild();
}

QCoro::Task<> DesktopGroupSwitcher::selectGroup(Group group) {
    if (_isLoading) {
        co_return;
    }
    if (_currentGroup && _currentGroup->id() == group.id()) {
        accept();
        co_return;
    }
    const ObjectGuard guard(this);
    _isLoading = true;
    _switching = true;
    rebuild();
    auto chosen = co_await GroupSelection::tryChoose(_groupDataSource, _preferencesService, group);
    if (!guard) {
        co_return;
    }
    _switching = false;
    if (chosen.value) {
        // Both ids are saved: the layout takes over and closes the dialog.
        if (_onSwitch) {
            _onSwitch(group, *chosen.value);
        }
        co_return;
    }
    _errorText = chosen.failure;
    _isLoading = false;
    rebuild();
}

void DesktopGroupSwitcher::reject() {
    if (_switching) {
        return;
    }
    QDialog::reject();
}

void DesktopGroupSwitcher::closeEvent(QCloseEvent* event) {
    if (_switching) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void DesktopGroupSwitcher::rebuildList() {
    _listArea->clearRows();
    const SchemeColors scheme = SchemeColors::current();
    for (const Group& group : _groups.value_or(QList<Group>())) {
        const bool isCurrent = _currentGroup && _currentGroup->id() == group.id();
        auto* item = new GroupListItem(group, isCurrent, scheme, _listArea->rows());
        connect(item, &QAbstractButton::clicked, this,
                [this, group] { launch(selectGroup(group), QStringLiteral("DesktopGroupSwitcher")); });
        _listArea->addRow(item);
    }
}

void DesktopGroupSwitcher::rebuild() {
    const bool hasGroups = _groups && !_groups->isEmpty();
    _errorBox->setVisible(_errorText.has_value());
    _errorLabel->setText(_errorText.value_or(QString()));
    _spinner->setVisible(_isLoading);
    _emptyLabel->setVisible(!_isLoading && !hasGroups);
    _listArea->setVisible(!_isLoading && hasGroups);
    _closeButton->setEnabled(!_switching);
    _logoutButton->setEnabled(!_switching);
}

}  // namespace kivelo
