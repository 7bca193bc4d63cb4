/*
 * Lets the user choose who did a chore, then completes or skips it. The constructor builds the
 * header and the chore's details once, while renderMembers() rebuilds everything below them when
 * the members or the language change. The choice lives in _selection: a tap or the check box
 * replaces it with the result of a ChoreView function, and renderSelection() carries it to the
 * widgets. complete() and skip() are coroutines that block the buttons through setProcessing(),
 * wait for the notifier and check that the dialog still exists before using it again.
 * showChoreCompletionDialog() opens the dialog and schedules its deletion once it has finished.
 */
#include "ui/widget/chore/chore_completion_dialog.h"

#include "design_system/app_theme.h"
#include "foundation/color_util.h"
#include "design_system/theme_binding.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "widgets/transition_set.h"

#include <QCheckBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

// A completion touches more than the chore lists: the logs, both point balances and the statistics
// are reloaded with them. skip() does not use this function and reloads only the two lists.
void invalidateAfterCompletion(const WidgetRef &ref) {
    ref.invalidate(todayChoresProvider);
    ref.invalidate(pendingChoresProvider);
    ref.invalidate(choreCompletionLogsProvider);
    ref.invalidate(currentUserPointBalanceProvider);
    ref.invalidate(allUserPointBalancesProvider);
    ref.invalidate(choreStatsProvider);
}

namespace {
constexpr int kMemberTileChangeMs = 150;
} // namespace

ChoreCompletionDialog::ChoreCompletionDialog(ProviderContainer &container, Chore chore, QWidget *parent)
    : DialogFrame(480, parent, 16), _ref(container, this), _chore(std::move(chore)),
      _tileLook(new TransitionSet(kMemberTileChangeMs, QEasingCurve::Linear, [this] { styleTiles(); }, this)) {
    setObjectName(u"choreCompletionDialog"_s);
    setCardMaximumHeight(500);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 14, 12, 10);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title, 1);
    header->addWidget(DialogFrame::closeButton(this, [this] { reject(); }));
    layout->addLayout(header);

    // The chore itself: category stripe, title and category, and the points each doer gets.
    auto *info = new QHBoxLayout();
    info->setContentsMargins(20, 4, 20, 14);
    info->setSpacing(12);
    // The dialog shows the same chore for its whole life, so without a readable colour no stripe
    // is made at all, where the reusable card has to hide one.
    if (const std::optional<QColor> color =
            _chore.category() ? ChoreView::parseColor(_chore.category()->color()) : std::nullopt) {
        auto *stripe = new QWidget(this);
        stripe->setFixedSize(4, 48);
        stripe->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(color->name(QColor::HexArgb)));
        info->addWidget(stripe);
    }
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *choreTitle = UiKit::label(BoundedText::clip(_chore.title(), 200), 16, QFont::Bold, AppColorSlot::label, this);
    choreTitle->setWordWrap(true);
    ChoreView::alignLeading(choreTitle);
    texts->addWidget(choreTitle);
    if (_chore.category()) {
        texts->addWidget(UiKit::label(BoundedText::clip(_chore.category()->localizedName(), 100), 12, QFont::Normal,
                                      AppColorSlot::secondaryLabel, this));
    }
    info->addLayout(texts, 1);
    auto *badge = new QWidget(this);
    badge->setObjectName(u"choreCompletionBadge"_s);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(10, 6, 10, 6);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(UiKit::icon(u"star"_s, 18, AppColorSlot::orange, badge));
    _points = UiKit::label(QString(), 16, QFont::Bold, AppColorSlot::orange, badge);
    _points->setObjectName(u"choreCompletionPoints"_s);
    badgeRow->addWidget(_points);
    ThemeBinding::bind(badge, [badge] {
        QColor wash = UiKit::colors().yellow();
        wash.setAlphaF(0.15);
        // The selector by object name limits the wash and the rounded corners to the badge; a bare
        // rule would be inherited by the icon and the label inside it.
        badge->setStyleSheet(u"#choreCompletionBadge { background: %1; border-radius: 8px; }"_s.arg(wash.name(QColor::HexArgb)));
    });
    info->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(info);
    layout->addWidget(UiKit::separator(this));

    // The holder and its layout stay in place for the dialog's life; renderMembers() swaps only
    // the _content widget within them.
    auto *holder = new QWidget(this);
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(holder, 1);

    _ref.watch(groupMembersForChoreProvider, [this] { renderMembers(); });
    // The labels below the header hold plain text from the moment they were built, so a change of
    // language rebuilds them along with the title. The user's choice survives because it is kept
    // in _selection and not in the widgets.
    TextBinding::bind(this, [this, title] {
        title->setText(t().chore().completeChore());
        setWindowTitle(title->text());
        renderMembers();
    });
}

// Builds one of three contents: an error text, a loading view or the full selection. The old
// content is deleted first, which leaves the member pointers dangling, so they are cleared before
// anything else runs. In the first two cases they stay null, and renderSelection(),
// setProcessing() and formulaText() use that to tell that there is no selection to update.
void ChoreCompletionDialog::renderMembers() {
    delete _content;
    _content = new QWidget();
    _tiles.clear();
    _collaborative = nullptr;
    _formula = nullptr;
    _complete = nullptr;
    _skip = nullptr;
    _cancel = nullptr;
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _body->addWidget(_content);

    const auto &members = _ref.read(groupMembersForChoreProvider);
    const QList<User> *list = members.valueOrNull();
    // A settled error takes precedence even if an earlier list is still held. While a reload is
    // running an earlier list stays in use, and only without one does the loading view appear.
    if (!list || (members.hasError() && !members.isLoading())) {
        if (members.hasError() && !members.isLoading()) {
            auto *error = UiKit::label(t().error().generic(members.errorText()), 14, QFont::Normal,
                                       AppColorSlot::secondaryLabel, _content);
            error->setObjectName(u"choreCompletionError"_s);
            error->setWordWrap(true);
            error->setAlignment(Qt::AlignCenter);
            error->setContentsMargins(20, 24, 20, 24);
            layout->addWidget(error);
        } else {
            auto *loading = new LoadingView(_content);
            loading->setMinimumHeight(120);
            layout->addWidget(loading);
        }
        // Nobody can be selected yet, so the badge shows the chore's full points until
        // renderSelection() replaces them with the share of each person.
        _points->setText(QString::number(_chore.points()) + u" pt"_s);
        return;
    }
    // The preselection is made once; a reload of the members keeps what the user chose.
    if (!_preselected) {
        _selection = ChoreView::preselect(_chore, *list);
        _preselected = true;
    }

    auto *toggle = new QVBoxLayout();
    toggle->setContentsMargins(16, 10, 20, 0);
    toggle->setSpacing(2);
    _collaborative = new QCheckBox(t().chore().collaborative(), _content);
    _collaborative->setObjectName(u"choreCollaborative"_s);
    // The state is set before the signal is connected, so building the check box does not count as
    // a choice by the user.
    _collaborative->setChecked(_selection.collaborative);
    connect(_collaborative, &QCheckBox::toggled, this, [this](bool on) { setCollaborative(on); });
    toggle->addWidget(_collaborative);
    _formula = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, _content);
    _formula->setObjectName(u"choreCollaborativeFormula"_s);
    _formula->setContentsMargins(26, 0, 0, 0);
    toggle->addWidget(_formula);
    layout->addLayout(toggle);
    layout->addSpacing(8);

    auto *selection = new QVBoxLayout();
    selection->setContentsMargins(20, 4, 20, 16);
    selection->setSpacing(10);
    selection->addWidget(UiKit::label(t().chore().selectCompleter(), 12, QFont::Bold, AppColorSlot::secondaryLabel, _content));
    auto *tilesHolder = new QWidget(_content);
    auto *flow = new FlowLayout(12, 12, tilesHolder);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const User &member : *list) {
        // The click handler outlives this loop, so it keeps its own copy of the id. The same id is
        // the key in _tiles, in _tileLook and in the selection, which ties a tile to its state
        // across rebuilds.
        const QString id = member.id();
        auto *tile = new Clickable([this, id] { tapMember(id); }, tilesHolder);
        tile->setObjectName(u"choreMemberTile"_s);
        tile->setProperty("memberId", id);
        tile->setFixedSize(84, 92);
        tile->setCursor(Qt::PointingHandCursor);
        auto *col = new QVBoxLayout(tile);
        col->setContentsMargins(4, 8, 4, 6);
        col->setSpacing(4);
        auto *avatar = new AvatarImage(member, 48, tile);
        col->addWidget(avatar, 0, Qt::AlignHCenter);
        auto *check = UiKit::icon(u"check_circle"_s, 20, AppColorSlot::accent, tile);
        check->setObjectName(u"choreMemberCheck"_s);
        // Moving the check to the avatar takes it out of the tile's column, so it can be placed by
        // hand over the avatar's lower right corner. styleTiles() still finds it from the tile,
        // because findChild() searches the whole subtree.
        check->setParent(avatar);
        check->move(avatar->width() - 18, avatar->height() - 18);
        auto *name = UiKit::label(BoundedText::clip(ChoreView::memberName(member), 40), 12, QFont::Normal,
                                  AppColorSlot::label, tile);
        name->setObjectName(u"choreMemberName"_s);
        name->setAlignment(Qt::AlignCenter);
        col->addWidget(name);
        flow->addWidget(tile);
        _tiles.insert(id, tile);
    }
    selection->addWidget(tilesHolder);
    layout->addLayout(selection);
    layout->addWidget(UiKit::separator(_content));

    auto *actions = new QVBoxLayout();
    actions->setContentsMargins(20, 14, 20, 12);
    actions->setSpacing(12);
    _complete = UiKit::filledButton(QString(), t().chore().completeButton(), AppColorSlot::accent, _content);
    _complete->setObjectName(u"choreCompleteButton"_s);
    _complete->setMinimumHeight(44);
    QFont completeFont = _complete->font();
    completeFont.setPixelSize(16);
    completeFont.setBold(true);
    _complete->setFont(completeFont);
    auto *ring = new ProgressRing(18, 2, Qt::white, _complete);
    ring->hide();
    // The ring sits in the middle of the button, where the caption is otherwise drawn;
    // setProcessing() empties the caption while the ring is shown.
    auto *ringLayout = new QHBoxLayout(_complete);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_complete, &QPushButton::clicked, this, [this] { launch(complete(this), u"ChoreCompletionDialog"_s); });
    actions->addWidget(_complete);
    auto *links = new QHBoxLayout();
    links->addStretch();
    _skip = UiKit::textButton(QString(), t().chore().skip(), AppColorSlot::secondaryLabel, _content);
    _skip->setObjectName(u"choreSkipButton"_s);
    connect(_skip, &QPushButton::clicked, this, [this] { launch(skip(this), u"ChoreCompletionDialog"_s); });
    links->addWidget(_skip);
    links->addSpacing(24);
    _cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::secondaryLabel, _content);
    _cancel->setObjectName(u"choreCompletionCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    links->addWidget(_cancel);
    links->addStretch();
    actions->addLayout(links);
    layout->addLayout(actions);
    // The formula, the tile styles and the enabled state of the buttons are still unset at this
    // point; this call fills them in from the selection.
    renderSelection();
}

// Brings the widgets in line with _selection and _processing. It can run at any time: without
// member widgets it updates only the points and returns.
void ChoreCompletionDialog::renderSelection() {
    const int share = ChoreView::sharePoints(_chore.points(), _selection);
    _points->setText(QString::number(share) + u" pt"_s);
    if (!_collaborative) return;
    {
        // Without the blocker, setChecked() would emit toggled, which calls setCollaborative() and
        // from there this function again.
        const QSignalBlocker block(_collaborative);
        _collaborative->setChecked(_selection.collaborative);
    }
    const auto count = static_cast<int>(_selection.memberIds.size());
    // The formula explains how points are divided, so it needs collaborative mode and at least two
    // people; with one selected it stays hidden.
    const bool showFormula = _selection.collaborative && count > 1;
    _formula->setVisible(showFormula);
    _formula->setText(showFormula ? t().chore().collaborativeFormula({.points = _chore.points(), .count = count,
                                                                      .perPerson = share})
                                  : QString());
    for (auto it = _tiles.begin(); it != _tiles.end(); ++it) {
        const bool selected = _selection.memberIds.contains(it.key());
        // The property holds the final state at once, while _tileLook moves towards it over time.
        // styleTiles() takes the check and the bold name from the first and the blended colours
        // from the second.
        it.value()->setProperty("selected", selected);
        _tileLook->setTarget(it.key(), selected);
    }
    // Called directly as well as by the transitions, because tiles that were just built need their
    // style even if no look is changing.
    styleTiles();
    _complete->setEnabled(!_selection.memberIds.isEmpty() && !_processing);
    _skip->setEnabled(!_processing);
}

// Each tile's look goes between not selected and selected over the tile's change time.
void ChoreCompletionDialog::styleTiles() {
    const AppColors c = UiKit::colors();
    const QColor wash = withAlpha(c.accent(), 0.1);
    // This is the accent colour at zero opacity, so the blend only fades the border in and never
    // passes through another hue. The border stays 2px wide in both states, which keeps the tile's
    // contents from shifting when it is selected.
    const QColor noBorder = withAlpha(c.accent(), 0);
    for (auto it = _tiles.begin(); it != _tiles.end(); ++it) {
        const double look = _tileLook->value(it.key());
        const bool selected = it.value()->property("selected").toBool();
        QWidget *tile = it.value();
        tile->setStyleSheet(u"#choreMemberTile { background: %1; border: 2px solid %2; border-radius: 12px; }"_s.arg(
            blendColors(c.secondaryBackground(), wash, look).name(QColor::HexArgb),
            blendColors(noBorder, c.accent(), look).name(QColor::HexArgb)));
        if (auto *check = tile->findChild<QWidget *>(u"choreMemberCheck"_s)) check->setVisible(selected);
        if (auto *name = tile->findChild<QLabel *>(u"choreMemberName"_s)) {
            QFont font = name->font();
            font.setBold(selected);
            name->setFont(font);
            UiKit::setLabelColor(name, blendColors(c.label(), c.accent(), look));
        }
    }
}

QString ChoreCompletionDialog::pointsText() const { return _points->text(); }

QString ChoreCompletionDialog::formulaText() const {
    // Asks whether the label itself is hidden, so the result does not depend on the dialog being
    // on screen.
    return _formula && !_formula->isHidden() ? _formula->text() : QString();
}

// The rules for what a tap does to the other members belong to ChoreView; the dialog only stores
// the returned selection and shows it.
void ChoreCompletionDialog::tapMember(const QString &memberId) {
    _selection = ChoreView::tapMember(_selection, memberId);
    renderSelection();
}

void ChoreCompletionDialog::setCollaborative(bool on) {
    _selection = ChoreView::setCollaborative(_selection, on);
    renderSelection();
}

// The flag is stored even when no member widgets exist, so content built later takes it into
// account. renderSelection() comes last because it derives the enabled state of both buttons from
// the flag.
void ChoreCompletionDialog::setProcessing(bool processing) {
    _processing = processing;
    if (!_complete) return;
    _complete->setText(processing ? QString() : t().chore().completeButton());
    _complete->findChild<ProgressRing *>()->setVisible(processing);
    renderSelection();
}

// Does nothing while another completion or skip is running or while nobody is selected. The
// disabled button shows the same conditions, but this check holds for calls that do not come from
// it.
QCoro::Task<void> ChoreCompletionDialog::complete(ChoreCompletionDialog *self) {
    if (self->_processing || self->_selection.memberIds.isEmpty()) co_return;
    ObjectGuard guard(self);
    self->setProcessing(true);
    // The dialog can be closed and destroyed during the wait below. What the call needs is copied
    // into the coroutine first, and the guard, made before the wait, tells afterwards whether
    // `self` may still be used.
    const WidgetRef ref = self->_ref;
    const QString choreId = self->_chore.id();
    const ChoreView::Selection selection = self->_selection;
    // The time is fixed at the first attempt and kept in the dialog, so trying again after a
    // failure passes the same time and not a later one.
    if (self->_completedAt.isEmpty()) self->_completedAt = ChoreDataSource::newCompletionTime();
    const QString completedAt = self->_completedAt;
    QString failure;
    try {
        co_await ref.notifier(choreNotifierProvider)
            .completeChoreWithUsers(choreId, selection.memberIds, selection.collaborative, completedAt);
    } catch (...) {
        failure = Exception::textOf(std::current_exception());
    }
    // Closed meanwhile: the screen's hold on the state ends with it.
    if (!guard) co_return;
    // Unlocks the buttons before the outcome is examined, so that after a failure the user can
    // press them again.
    self->setProcessing(false);
    if (!failure.isEmpty()) {
        // Nothing of this completion is known stored (what a lost answer stored was read first):
        // the dialog stays open with its selection so the user can try again or cancel.
        SnackBar::show(self, t().error().generic(failure), UiKit::error());
        co_return;
    }
    invalidateAfterCompletion(ref);
    // The parent is read while the dialog is certain to exist. The success message is shown there,
    // since accept() closes the dialog and would take a message shown on it away; a failure is
    // reported on the dialog itself, which stays open.
    QWidget *anchor = self->parentWidget();
    emit self->completed();
    self->accept();
    SnackBar::show(anchor, t().chore().choreCompleted(), UiKit::success());
}

// Needs no selected member, unlike complete(), and shows no message. The dialog closes after the
// wait whatever the notifier's result, and only the two chore lists are reloaded.
QCoro::Task<void> ChoreCompletionDialog::skip(ChoreCompletionDialog *self) {
    if (self->_processing) co_return;
    ObjectGuard guard(self);
    self->setProcessing(true);
    const WidgetRef ref = self->_ref;
    const QString choreId = self->_chore.id();
    qDebug().noquote() << "Skipping chore: " + choreId;
    // A failed skip stays in the notifier's state; the lists reload and show what is stored.
    co_await ref.notifier(choreNotifierProvider).skipChore(choreId);
    qDebug().noquote() << "Skip completed";
    // As in complete(), nothing of the dialog may be touched past this line once it is gone; in
    // that case the lists are not reloaded from here either.
    if (!guard) co_return;
    ref.invalidate(todayChoresProvider);
    ref.invalidate(pendingChoresProvider);
    self->setProcessing(false);
    self->accept();
}

namespace {

// Takes a plain pointer: the compiler destroys a coroutine argument of class type made inside a
// co_await expression twice.
QCoro::Task<void> runDialog(ChoreCompletionDialog *opened) {
    // The dialog belongs to its parent and can be destroyed with it during the wait. The pointer
    // then turns null and the deletion below is skipped.
    QPointer<ChoreCompletionDialog> dialog(opened);
    dialog->open();
    // open() returns at once, so the coroutine waits here for finished, which QDialog emits for
    // accept() as well as reject().
    co_await qCoro(dialog.data(), &QDialog::finished);
    // This may run from within the dialog's own accept() or reject(), so the deletion is left to
    // the event loop instead of pulling the object away from under its caller.
    if (dialog) dialog->deleteLater();
}

} // namespace

// Not a coroutine itself: the references are used only to construct the dialog, which takes its
// own copy of the chore. A QCoro task starts running when it is created, so the dialog is already
// open when this returns, and the caller may await the task to learn when it has closed.
QCoro::Task<void> showChoreCompletionDialog(QWidget *parent, ProviderContainer &container, const Chore &chore) {
    return runDialog(new ChoreCompletionDialog(container, chore, parent));
}

} // namespace kivelo
