/*
 * Builds a dialog whose content area is a stack of pages: spinner, error, empty and, once members
 * are there, the list. The constructor creates the first three and launches loadMembers(), which
 * gathers its results in locals, stores them in the dialog and calls rebuild(). rebuild() alone
 * decides which page shows, reading the loading flag, the error text and the members in that
 * order. buildList() turns the stored members and avatar addresses into a new list widget. State
 * therefore has to be written before rebuild() is called.
 */
#include "ui/components/member_list_dialog.h"
#include "widgets/plain_tool_tip.h"

#include "foundation/color_util.h"
#include "data/group_data_source.h"
#include "data/preferences_service.h"
#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/material_icon_view.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "ui/auth/network_avatar_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kivelo {

namespace {

// A rounded tinted surface.
class Panel : public QWidget {
public:
    // The fill is copied here, so a panel keeps the colour it was built with; a changed theme
    // shows only in panels built afterwards.
    Panel(QColor fill, qreal radius, QWidget* parent) : QWidget(parent), _fill(fill), _radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), _radius, _radius);
    }

private:
    QColor _fill;
    qreal _radius;
};

// A small label on a tinted panel. The fixed size policy in both directions keeps the panel at its
// text plus the margins, so a row with spare room doesn't stretch it.
QWidget* chip(const QString& text, const QColor& fill, const QColor& color, QWidget* parent) {
    auto* panel = new Panel(fill, 6, parent);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 1, 6, 1);
    layout->addWidget(plainLabel(text, 10, QFont::DemiBold, color, panel));
    return panel;
}

// Lays out icon, title, the count in brackets such as "(3)" and, if `badge` has a value, a chip.
// The stretch at the end takes the spare width and keeps the rest at the left.
QWidget* sectionHeader(const QString& objectName, const QString& icon, const QString& title, int count,
                       const std::optional<QString>& badge, const AppColors& colors, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(objectName);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new MaterialIconView(icon, 16, colors.secondaryLabel(), header));
    row->addWidget(plainLabel(title, 13, QFont::DemiBold, colors.label(), header));
    auto* countLabel = plainLabel(QStringLiteral("(%1)").arg(count), 11, QFont::Normal, colors.secondaryLabel(), header);
    countLabel->setObjectName(QStringLiteral("count"));
    row->addWidget(countLabel);
    if (badge) {
        row->addWidget(chip(*badge, withAlpha(colors.accent(), 0.15), colors.accent(), header));
    }
    row->addStretch(1);
    return header;
}

// `icon` points to a string literal, which lives as long as the program, so the struct can be
// copied and returned freely. memberTile() converts it to a QString.
struct ProfileLine {
    const char* icon;
    QString label;
};

// Fixed texts, the same in every language.
ProfileLine profileLineOf(UserProfileType type) {
    switch (type) {
    case UserProfileType::human: return {"person", QStringLiteral("大人")};
    case UserProfileType::child: return {"child_care", QStringLiteral("子供")};
    case UserProfileType::pet: return {"pets", QStringLiteral("ペット")};
    case UserProfileType::albumOnly: return {"photo_album", QStringLiteral("アルバム専用")};
    }
    // Reached only by a value outside the enumerators handled above; it gets the same line as
    // `human`.
    return {"person", QStringLiteral("大人")};
}

// The content area: 400 by 480 px where the window has the room; in a lower window it gives way,
// so the list scrolls above the Close button instead of running under it.
class ContentArea : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {400, 480}; }
    QSize minimumSizeHint() const override { return {400, 120}; }
};

// The robot badge of a virtual member: a 16 px disc ringed in the tile's colour.
class VirtualBadge : public QWidget {
public:
    VirtualBadge(const QColor& fill, const QColor& ring, QWidget* parent)
        : QWidget(parent), _fill(fill), _ring(ring) {
        setObjectName(QStringLiteral("virtualBadge"));
        setFixedSize(20, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the disc's edge, so a 2 px ring around the 2..18 square covers 1
        // to 19 and stays inside the 20 px widget. Without the inset the ring would be cut off at
        // the sides.
        const QRectF disc(2, 2, 16, 16);
        painter.setPen(QPen(_ring, 2));
        painter.setBrush(_fill);
        painter.drawEllipse(disc);
        // Insetting the 16 px disc by 3.5 px on each side leaves a 9 px square for the icon.
        MaterialIcon::paint(painter, disc.adjusted(3.5, 3.5, -3.5, -3.5), QStringLiteral("smart_toy"), Qt::white);
    }

private:
    QColor _fill;
    QColor _ring;
};

// The avatar of a tile: the picture, or a person icon; virtual members get the robot badge at the
// lower right corner, 2 px outside the circle.
class MemberAvatar : public QWidget {
public:
    MemberAvatar(const std::optional<QString>& url, bool isVirtual, const AppColors& colors, const QColor& tileFill,
                 QWidget* parent)
        : QWidget(parent) {
        // The 4 px more for a virtual member hold the part of the badge that sticks out of the 40
        // px picture; a child widget is clipped to its parent, so at 40 px the badge would lose
        // its edge.
        setFixedSize(isVirtual ? 44 : 40, isVirtual ? 44 : 40);
        auto* picture = new NetworkAvatarView(40, 20, this);
        picture->setObjectName(QStringLiteral("memberAvatar"));
        picture->setFill(colors.gray5());
        picture->setFallbackIcon(QStringLiteral("person"), 20, colors.secondaryLabel(), true);
        picture->setUrl(url);
        picture->move(0, 0);
        if (isVirtual) {
            auto* badge = new VirtualBadge(colors.accent(), tileFill, this);
            // This gives 24, so the 20 px badge ends at 44, the widget's edge. Its disc starts 2
            // px further in and covers 26 to 42, which is 2 px beyond the picture. The last 2 in
            // the sum is the badge's own inset and has to change together with it.
            badge->move(40 + 2 - 16 - 2, 40 + 2 - 16 - 2);
            badge->raise();
        }
    }
};

// Builds one row of the list: the avatar at the left, and beside it the name with an optional
// admin chip. `virtualSection` adds the robot badge and a second line with the profile type and
// icons for what the member takes part in.
QWidget* memberTile(const User& member, const std::optional<QString>& customUrl, bool virtualSection,
                    const AppColors& colors, QWidget* parent) {
    const QColor fill = colors.secondaryBackground();
    auto* tile = new Panel(fill, 10, parent);
    tile->setObjectName(QStringLiteral("memberTile"));
    tile->setProperty("memberId", member.id());
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    std::optional<QString> url;
    // The custom picture wins only if the member's type is "custom" and loadMembers() found an
    // address for it. Otherwise the ordinary avatar is used if its address isn't empty, and
    // failing that `url` stays without a value and the person icon shows.
    if (member.avatarType() == QStringLiteral("custom") && customUrl) {
        url = customUrl;
    } else if (member.avatar() && !member.avatar()->url().isEmpty()) {
        url = member.avatar()->url();
    }
    row->addWidget(new MemberAvatar(url, virtualSection, colors, fill, tile), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setSpacing(0);
    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(8);
    auto* name = plainLabel(QString(), 14, QFont::Medium, colors.label(), tile);
    name->setObjectName(QStringLiteral("memberName"));
    // Maximum keeps the label from growing past its text, so the admin chip sits next to a short
    // name instead of at the far end of the row.
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    const QString fullName = member.name().value_or(QString());
    // Measured with the label's own font, so it must come after the label is created. In a 400 px
    // wide list the column beside a 40 px avatar has 400 - 4 - 24 - 40 - 12 = 320 px before a
    // scroll bar takes its share; a name of 230 px and the 8 px gap leave 82 px for the chip. The
    // tooltip is given the name unshortened.
    name->setText(name->fontMetrics().elidedText(fullName, Qt::ElideRight, 230));
    name->setToolTip(plainToolTip(fullName));
    nameRow->addWidget(name);
    if (member.isAdmin()) {
        // Right after the name, 8 px away.
        auto* admin = chip(t().settings().member().admin(), withAlpha(colors.accent(), 0.15), colors.accent(), tile);
        admin->setObjectName(QStringLiteral("adminChip"));
        nameRow->addWidget(admin, 0, Qt::AlignVCenter);
    }
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    if (virtualSection) {
        column->addSpacing(4);
        auto* profileRow = new QHBoxLayout();
        profileRow->setSpacing(4);
        const ProfileLine line = profileLineOf(member.profileType());
        auto* icon = new MaterialIconView(QString::fromLatin1(line.icon), 12, colors.secondaryLabel(), tile);
        icon->setObjectName(QStringLiteral("profileIcon"));
        profileRow->addWidget(icon);
        auto* label = plainLabel(line.label, 11, QFont::Normal, colors.secondaryLabel(), tile);
        label->setObjectName(QStringLiteral("profileLabel"));
        profileRow->addWidget(label);
        // The divider separates the profile label from the icons, so it is added only if at least
        // one icon follows.
        if (member.showInCalendar() || member.allowTodoAssign()) {
            profileRow->addSpacing(4);
            auto* divider = new QWidget(tile);
            divider->setObjectName(QStringLiteral("profileDivider"));
            divider->setFixedSize(1, 12);
            // A plain QWidget paints no background of its own; with this flag it fills itself with
            // the palette's Window colour, which is set to the separator colour below.
            divider->setAutoFillBackground(true);
            QPalette palette = divider->palette();
            palette.setColor(QPalette::Window, colors.separator());
            divider->setPalette(palette);
            profileRow->addWidget(divider);
            profileRow->addSpacing(4);
            if (member.showInCalendar()) {
                auto* calendar = new MaterialIconView(QStringLiteral("event"), 11, colors.secondaryLabel(), tile);
                calendar->setObjectName(QStringLiteral("calendarIcon"));
                calendar->setToolTip(t().settings().member().showInCalendar());
                profileRow->addWidget(calendar);
            }
            // Only a pair of icons gets these 2 px, which come on top of the row's spacing of 4.
            if (member.showInCalendar() && member.allowTodoAssign()) {
                profileRow->addSpacing(2);
            }
            if (member.allowTodoAssign()) {
                auto* todo =
                    new MaterialIconView(QStringLiteral("check_circle_outline"), 11, colors.secondaryLabel(), tile);
                todo->setObjectName(QStringLiteral("todoIcon"));
                todo->setToolTip(t().settings().member().allowTodoAssign());
                profileRow->addWidget(todo);
            }
        }
        profileRow->addStretch(1);
        column->addLayout(profileRow);
    }
    // The stretch gives the text column all the width the avatar leaves.
    row->addLayout(column, 1);
    return tile;
}

// A page with a large icon above one line of text, both centred. The object name goes on the page
// itself, not on the label.
QWidget* centred(const QString& objectName, const QString& icon, const QString& text, const AppColors& colors,
                 QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setObjectName(objectName);
    auto* column = new QVBoxLayout(view);
    column->setAlignment(Qt::AlignCenter);
    column->setSpacing(12);
    column->addWidget(new MaterialIconView(icon, 48, colors.secondaryLabel(), view), 0, Qt::AlignHCenter);
    auto* label = plainLabel(text, 14, QFont::Normal, colors.secondaryLabel(), view);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return view;
}

}  // namespace

MemberListDialog::MemberListDialog(QWidget* parent) : DialogFrame(440, parent) {
    setObjectName(QStringLiteral("MemberListDialog"));
    // A copy of the colours at this moment: the title row, the three fixed pages and the Close
    // button keep them. buildList() reads the theme again for itself.
    const AppColors colors = AppTheme::colors();

    QVBoxLayout* column = cardLayout();
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(new MaterialIconView(QStringLiteral("people"), 20, colors.label(), this));
    auto* title = plainLabel(t().settings().member().title(), 16, QFont::DemiBold, colors.label(), this);
    title->setObjectName(QStringLiteral("title"));
    titleRow->addWidget(title, 1);
    auto* closeIcon = new QPushButton(this);
    closeIcon->setObjectName(QStringLiteral("closeIconButton"));
    closeIcon->setFlat(true);
    closeIcon->setCursor(Qt::PointingHandCursor);
    closeIcon->setIcon(QIcon(MaterialIcon::pixmap(QStringLiteral("close"), 20, colors.secondaryLabel(), 2.0)));
    closeIcon->setIconSize(QSize(20, 20));
    closeIcon->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The icon button rejects and the button at the bottom accepts. Both close the dialog, but a
    // caller that looks at the result of exec() gets different values.
    connect(closeIcon, &QPushButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(closeIcon);
    column->addLayout(titleRow);

    auto* content = new ContentArea(this);
    content->setObjectName(QStringLiteral("content"));
    content->setFixedWidth(400);
    content->setMaximumHeight(480);
    // With a Preferred height the layout may shrink the area below its 480 px hint, down to the
    // 120 px of minimumSizeHint(). A Fixed height would rule that out.
    content->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    _stack = new QStackedLayout(content);

    _spinner = new QWidget(content);
    _spinner->setObjectName(QStringLiteral("spinner"));
    auto* spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->setAlignment(Qt::AlignCenter);
    auto* indicator = new LoadingView(_spinner);
    indicator->setFixedSize(32, 32);
    spinnerLayout->addWidget(indicator);
    // The pages are children of `content` and stay for the dialog's lifetime; rebuild() only
    // switches between them.
    _stack->addWidget(_spinner);

    _errorView = new QWidget(content);
    _errorView->setObjectName(QStringLiteral("errorView"));
    auto* errorLayout = new QVBoxLayout(_errorView);
    errorLayout->setAlignment(Qt::AlignCenter);
    errorLayout->setSpacing(12);
    errorLayout->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 48, colors.red(), _errorView), 0,
                           Qt::AlignHCenter);
    auto* failed = plainLabel(t().error().loadFailed(), 14, QFont::Normal, colors.label(), _errorView);
    failed->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(failed);
    auto* retry = new QPushButton(t().common().retry(), _errorView);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " font-size: 14px; padding: 6px 12px; }")
                             .arg(colors.accent().name()));
    // Retry runs the whole load again, members and avatar addresses alike. The method clears the
    // old error and shows the spinner itself, so nothing needs resetting here.
    connect(retry, &QPushButton::clicked, this, [this] { launch(loadMembers(), QStringLiteral("MemberListDialog")); });
    errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
    _stack->addWidget(_errorView);

    _emptyView = centred(QStringLiteral("emptyView"), QStringLiteral("people"), t().settings().member().noMembers(),
                         colors, content);
    _stack->addWidget(_emptyView);
    column->addWidget(content);

    auto* close = new QPushButton(t().common().close(), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedHeight(40);
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 8px;"
                                        " font-size: 14px; font-weight: 600; }")
                             .arg(colors.onAccent().name(), colors.accent().name()));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(close);

    // `_isLoading` starts as true, so this selects the spinner. It has to come after the pages are
    // built, because rebuild() uses `_stack` and the page pointers unchecked.
    rebuild();
    launch(loadMembers(), QStringLiteral("MemberListDialog"));
}

// Reads the stored group, fetches its members and then the address of each custom avatar, one
// request after another. The spinner stays until the last address is in, so the list appears once
// with its addresses known rather than filling in piece by piece.
QCoro::Task<> MemberListDialog::loadMembers() {
    // The dialog can be destroyed while the coroutine waits. From the first co_await up to the
    // check of this guard only locals are used, which live in the coroutine's frame; code added in
    // between must not touch the dialog's members.
    const ObjectGuard guard(this);
    _isLoading = true;
    _errorText.reset();
    rebuild();
    const PreferencesService preferences;
    GroupDataSource source(preferences);
    std::optional<QString> failure;
    std::optional<QList<User>> members;
    QHash<QString, QString> urls;
    try {
        const auto groupId = co_await preferences.loadGroupId();
        if (groupId) {
            members = co_await source.fetchAllGroupMembers(*groupId);
            // If `members` holds no value, the loop runs over an empty list, and rebuild() later
            // shows the empty page.
            const QList<User> list = members.value_or(QList<User>());
            for (const User& member : list) {
                // This test also covers the dereference of customAvatarImageId() below, which is
                // made without a check of its own.
                if (!member.hasCustomAvatar()) {
                    continue;
                }
                const std::optional<QString> url =
                    co_await source.getUserCustomAvatarUrl(*member.customAvatarImageId(), *groupId);
                // Without an address the member gets no entry in the hash, and its tile falls back
                // to the ordinary avatar or the icon. An exception from a lookup, by contrast,
                // ends the loop and puts the dialog into the error state.
                if (url) {
                    urls.insert(member.id(), *url);
                }
            }
        } else {
            // No stored group counts as a household without members, not as a failure: the empty
            // page shows, without a retry button.
            members = QList<User>();
        }
    } catch (const std::exception& e) {
        failure = Exception::textOf(e);
    }
    if (!guard) {
        co_return;
    }
    // Members and addresses are replaced together, and only after a complete load, so the tiles
    // never combine results of two loads.
    if (failure) {
        _errorText = failure;
    } else {
        _members = std::move(members);
        _customAvatarUrls = std::move(urls);
    }
    // Must precede rebuild(), which would otherwise return early with the spinner still showing.
    _isLoading = false;
    rebuild();
}

// Requires `_members` to hold a value, since it is dereferenced below; rebuild() checks that
// first. The returned widget has no parent until the caller adds it to the stack.
QWidget* MemberListDialog::buildList() {
    const AppColors colors = AppTheme::colors();
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("memberList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    // Neither the body nor the viewport fills its background, so what lies behind the list shows
    // between the tiles.
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 4, 0);
    column->setSpacing(8);

    QList<User> users;
    QList<User> albumOnly;
    QList<User> virtualMembers;
    // Each member lands in exactly one section. The virtual test comes first, so a member for whom
    // both tests hold is listed as virtual, not as album-only. Within a section the order of
    // `_members` is kept.
    for (const User& member : *_members) {
        if (member.isVirtual()) {
            virtualMembers.append(member);
        } else if (member.isAlbumUser()) {
            albumOnly.append(member);
        } else {
            users.append(member);
        }
    }
    const auto addSection = [&](const QString& name, const QString& icon, const QString& title,
                                const QList<User>& members, const std::optional<QString>& badge, bool isVirtual) {
        // An empty section is left out whole, header included, so no "(0)" ever shows.
        if (members.isEmpty()) {
            return;
        }
        column->addWidget(sectionHeader(name, icon, title, int(members.size()), badge, colors, body));
        for (const User& member : members) {
            const auto url = _customAvatarUrls.constFind(member.id());
            column->addWidget(memberTile(member,
                                         url == _customAvatarUrls.constEnd() ? std::nullopt
                                                                             : std::optional<QString>(*url),
                                         isVirtual, colors, body));
        }
        // Added to the layout's own spacing of 8, this puts 16 px between the last tile and
        // whatever follows.
        column->addSpacing(8);
    };
    const auto texts = t().settings().member();
    addSection(QStringLiteral("usersSection"), QStringLiteral("people_outline"), texts.realUsers(), users, std::nullopt,
               false);
    addSection(QStringLiteral("albumOnlySection"), QStringLiteral("photo_album"), texts.albumOnlyUsers(), albumOnly,
               texts.albumOnlyBadge(), false);
    addSection(QStringLiteral("virtualSection"), QStringLiteral("smart_toy"), texts.virtualMembers(), virtualMembers,
               std::nullopt, true);

    auto* info = new Panel(withAlpha(colors.accent(), 0.08), 10, body);
    info->setObjectName(QStringLiteral("infoBox"));
    auto* infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(12, 10, 12, 10);
    infoColumn->setSpacing(6);
    auto* infoTitleRow = new QHBoxLayout();
    infoTitleRow->setSpacing(6);
    infoTitleRow->addWidget(new MaterialIconView(QStringLiteral("info_outline"), 14, colors.accent(), info));
    infoTitleRow->addWidget(plainLabel(texts.whatAreVirtualMembers(), 12, QFont::DemiBold, colors.label(), info), 1);
    infoColumn->addLayout(infoTitleRow);
    auto* description = new QLabel(info);
    description->setTextFormat(Qt::RichText);
    description->setWordWrap(true);
    // The line height needs rich text, so the description is escaped first; a "<" or "&" in it
    // then shows as written instead of being read as markup. In "140%;" no digit follows the
    // percent sign, so arg() replaces only "%1".
    description->setText(QStringLiteral("<div style=\"line-height: 140%;\">%1</div>")
                             .arg(texts.virtualMembersDescription().toHtmlEscaped()));
    QFont font = description->font();
    font.setPixelSize(11);
    description->setFont(font);
    QPalette palette = description->palette();
    palette.setColor(QPalette::WindowText, colors.secondaryLabel());
    description->setPalette(palette);
    infoColumn->addWidget(description);
    column->addWidget(info);
    column->addStretch(1);
    scroll->setWidget(body);
    body->setAutoFillBackground(false); // setWidget() switched it on
    return scroll;
}

// The order of the tests matters: loading hides everything else, an error hides the members, and a
// missing or empty member list leads to the empty page. Only past all three is `_members` fit for
// buildList().
void MemberListDialog::rebuild() {
    if (_isLoading) {
        _stack->setCurrentWidget(_spinner);
        return;
    }
    if (_errorText) {
        _stack->setCurrentWidget(_errorView);
        return;
    }
    if (!_members || _members->isEmpty()) {
        _stack->setCurrentWidget(_emptyView);
        return;
    }
    // The list is the only page made anew. An earlier one is taken out of the stack before it is
    // deleted, so the stack never holds two lists.
    if (_list != nullptr) {
        _stack->removeWidget(_list);
        _list->deleteLater();
    }
    _list = buildList();
    _stack->addWidget(_list);
    // Adding a page to a stack that already has some doesn't show it, so it has to be selected.
    _stack->setCurrentWidget(_list);
}

}  // namespace kivelo
