/*
 * Builds the dialogs that list chore templates under category headings: one to manage them, one to
 * pick a template for the chore form. The shared frame rebuilds its whole body in render(): it
 * asks state() which view applies and, for a filled list, calls fillGroups(), which groups the
 * presets and has the concrete dialog make a card for each. Provider changes go through
 * requestRender(), which merges them into one later render. The concrete constructors call
 * render() themselves as their last step, once the header and the empty state are set.
 */
#include "ui/widget/chore/chore_template_manager.h"
#include "ui/widget/chore/chore_dialogs.h"

#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_preset_form_dialog.h"
#include "widgets/clickable.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

namespace kivelo {

using namespace Qt::StringLiterals;

// Groups positions, not items: each group holds indices into itemCategoryIds, so the caller must
// keep its own list in the same order. With ids [b, none, a, b] and sort orders a = 1, b = 2, the
// first pass gives b{0, 3}, none{1}, a{2}, and the sort turns that into a{2}, b{0, 3}, none{1}.
// Within a group the input order is kept. Empty input gives no groups.
QList<ChoreCategoryGroup> groupByCategory(const QList<std::optional<QString>> &itemCategoryIds,
                                          const QList<ChoreCategory> &categories) {
    QList<ChoreCategoryGroup> groups;
    for (int i = 0; i < itemCategoryIds.size(); ++i) {
        const std::optional<QString> &id = itemCategoryIds.at(i);
        // Two empty optionals compare equal, so all items without a category end up in one group.
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.categoryId == id; });
        if (found == groups.end()) {
            groups.append({id, {i}});
        } else {
            found->items.append(i);
        }
    }
    // The key is 64 bits wide so that INT_MAX + 1 does not overflow.
    const auto key = [&categories](const ChoreCategoryGroup &group) -> qint64 {
        if (!group.categoryId) return qint64(INT_MAX) + 1; // after every category
        for (const ChoreCategory &category : categories) {
            if (category.id() == *group.categoryId) return category.sortOrder();
        }
        // The id is set but not among the given categories, for example because the category is
        // gone. Such groups come after orders below 999 and still before the group without a
        // category.
        return 999;
    };
    // Stable, so groups with equal keys, such as two unknown categories at 999, stay in the order
    // in which their first items appeared.
    std::stable_sort(groups.begin(), groups.end(), [&](const auto &a, const auto &b) { return key(a) < key(b); });
    return groups;
}

// Builds the heading row from the group's id, looked up in categories. An id that is not found is
// treated like no id: no dot, and the "no category" name. With count set, a group of three items
// reads "Name (3)".
QWidget *choreGroupHeading(const ChoreCategoryGroup &group, const QList<ChoreCategory> &categories, bool count,
                           QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(u"choreGroupHeading"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 4);
    layout->setSpacing(8);
    const ChoreCategory *category = nullptr;
    if (group.categoryId) {
        for (const ChoreCategory &c : categories) {
            if (c.id() == *group.categoryId) {
                category = &c;
                break;
            }
        }
    }
    // A colour that cannot be parsed just leaves the dot out; the name then starts the row.
    if (category) {
        if (const auto colour = ChoreFormKit::parseColor(category->color())) layout->addWidget(UiKit::dot(*colour, 12, row));
    }
    const QString name = category ? category->localizedName() : t().chore().noCategory();
    auto *label = UiKit::label(count ? u"%1 (%2)"_s.arg(name).arg(group.items.size()) : name, 14, QFont::Bold,
                               AppColorSlot::label, row);
    label->setObjectName(u"choreGroupName"_s);
    layout->addWidget(label);
    layout->addStretch();
    return row;
}

// Returns an empty card without a layout; the caller adds its own. The style sheet selects on the
// choreCard property, so the background and frame apply to the card and do not spread to the
// labels and buttons inside it.
QWidget *choreListCard(QWidget *parent, bool inactive) {
    auto *card = new QWidget(parent);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("choreCard", true);
    // The colours are read inside the binding instead of being captured, so each run uses the
    // palette valid at that moment.
    ThemeBinding::bind(card, [card, inactive] {
        const AppColors c = UiKit::colors();
        // Only an inactive entry is framed (thinly, in the secondary text colour at 30 %).
        QColor border = c.secondaryLabel();
        border.setAlphaF(0.3);
        const QString frame = inactive ? u"1px solid %1"_s.arg(UiKit::hex(border)) : u"none"_s;
        card->setStyleSheet(u"QWidget[choreCard=\"true\"] { background: %1; border: %2; border-radius: 12px; }"_s
                                .arg(UiKit::hex(c.secondaryBackground()), frame));
    });
    return card;
}

QLabel *chorePointsBadge(int points, QWidget *parent) {
    auto *badge = new QLabel(QString::number(points) + u"pt"_s, parent);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(u"chorePointsBadge"_s);
    ThemeBinding::bind(badge, [badge] {
        QColor tint = UiKit::colors().orange();
        tint.setAlphaF(0.1);
        badge->setStyleSheet(u"QLabel { color: %1; background: %2; border: none; border-radius: 6px; padding: 2px 8px; "
                             "font-weight: bold; font-size: 12px; }"_s
                                 .arg(UiKit::hex(UiKit::colors().orange()), UiKit::hex(tint)));
    });
    return badge;
}

// --- grouped list frame

ChoreGroupedListDialog::ChoreGroupedListDialog(ProviderContainer &container, int width, int maxHeight, QWidget *parent)
    : DialogFrame(width, parent, 16), _ref(container, this) {
    // The card layout is filled from top to bottom: header, separator, body. The body gets a
    // layout of its own as a fixed slot, so render() can swap its content while anything added to
    // the card layout later, such as the bottom button, stays below it.
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setCardMaximumHeight(maxHeight);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(24, 16, 12, 12);
    auto *titles = new QVBoxLayout();
    titles->setSpacing(4);
    _title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    titles->addWidget(_title);
    _subtitle = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::secondaryLabel, this);
    _subtitle->hide();
    titles->addWidget(_subtitle);
    header->addLayout(titles, 1);
    header->addWidget(DialogFrame::closeButton(this, [this] { reject(); }), 0, Qt::AlignTop);
    outer->addLayout(header);
    outer->addWidget(UiKit::separator(this));
    _bodyLayout = new QVBoxLayout();
    _bodyLayout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(_bodyLayout, 1);
    // The empty and error views hold finished strings, so they have to be built again when the
    // texts change. The loading view has no text, and the header and bottom button have bindings
    // of their own.
    TextBinding::bind(this, [this] {
        if (_emptyShown || !_error.isEmpty()) render();
    });
}

// Empty unless the last render() showed the error view. While the state is loading, an error is
// not reported here even if there is one.
QString ChoreGroupedListDialog::errorText() const { return _error; }

// Takes functions, not strings, so that the binding can fetch the texts again. The subtitle may be
// null, as the manage dialog passes it; its label then stays hidden. The window title follows the
// visible title.
void ChoreGroupedListDialog::setHeader(std::function<QString()> title, std::function<QString()> subtitle) {
    TextBinding::bind(_title, [this, title = std::move(title), subtitle = std::move(subtitle)] {
        _title->setText(title());
        setWindowTitle(_title->text());
        if (subtitle) {
            _subtitle->setText(subtitle());
            _subtitle->show();
        }
    });
}

// Has to be called before a render() that meets an empty state: that view calls both functions
// unchecked, and calling an unset std::function throws.
void ChoreGroupedListDialog::setEmptyState(QString icon, std::function<QString()> title,
                                           std::function<QString()> description) {
    _emptyIcon = std::move(icon);
    _emptyTitle = std::move(title);
    _emptyDescription = std::move(description);
}

// Appends a separator and the button to the end of the card layout, below the body and outside its
// scroll area. The button has no action yet; the caller connects it.
QPushButton *ChoreGroupedListDialog::addBottomButton(const QString &icon, std::function<QString()> text) {
    cardLayout()->addWidget(UiKit::separator(this));
    auto *bar = new QHBoxLayout();
    bar->setContentsMargins(16, 12, 16, 16);
    auto *button = UiKit::filledButton(icon, QString(), AppColorSlot::accent, this);
    TextBinding::bind(button, [button, text = std::move(text)] { button->setText(text()); });
    bar->addWidget(button);
    cardLayout()->addLayout(bar);
    return button;
}

// Renders once the event loop runs again, however many requests arrive before that: if presets and
// categories both change in one turn, the list is built once. With the dialog as context object,
// Qt drops the queued call if the dialog is destroyed first.
void ChoreGroupedListDialog::requestRender() {
    if (std::exchange(_renderPending, true)) return;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before render(), so a request made during the rendering queues another pass
        // instead of being lost.
        _renderPending = false;
        render();
    }, Qt::QueuedConnection);
}

// Replaces the whole body. The old widgets are deleted at once, so this must not run from a signal
// of a card or of a button inside one; requestRender() is the way to ask for it from there.
// Loading wins over an error, and an error over the empty view.
void ChoreGroupedListDialog::render() {
    delete _body;
    _emptyShown = false;
    _error.clear();
    const State s = state();
    if (s.loading || !s.error.isEmpty() || s.empty) {
        _body = new QWidget(this);
        // Keeps the dialog from shrinking to the height of a spinner or a single line; the
        // stretches above and below centre the content in that space.
        _body->setMinimumHeight(240);
        auto *layout = new QVBoxLayout(_body);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addStretch();
        if (s.loading) {
            layout->addWidget(new ProgressRing(28, 3, AppColorSlot::accent, _body), 0, Qt::AlignCenter);
        } else if (!s.error.isEmpty()) {
            _error = t().error().generic(s.error);
            auto *text = UiKit::label(_error, 14, QFont::Normal, AppColorSlot::red, _body);
            text->setObjectName(u"choreListError"_s);
            text->setWordWrap(true);
            text->setAlignment(Qt::AlignCenter);
            layout->addWidget(text);
        } else {
            _emptyShown = true;
            layout->addWidget(UiKit::icon(_emptyIcon, 64, AppColorSlot::tertiaryLabel, _body), 0, Qt::AlignCenter);
            auto *title = UiKit::label(_emptyTitle(), 16, QFont::Bold, AppColorSlot::label, _body);
            title->setAlignment(Qt::AlignCenter);
            layout->addWidget(title);
            auto *description = UiKit::label(_emptyDescription(), 13, QFont::Normal, AppColorSlot::secondaryLabel, _body);
            description->setAlignment(Qt::AlignCenter);
            description->setWordWrap(true);
            layout->addWidget(description);
        }
        layout->addStretch();
        _bodyLayout->addWidget(_body);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The child selectors reach exactly two levels down, to the host, so that the dialog's
    // background shows through. The cards lie one level deeper and keep their own.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *host = new QWidget(scroll);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(8);
    // Has to come before the size is measured below, since the scroll area's minimum height is
    // derived from the filled host.
    fillGroups(layout, host);
    layout->addStretch();
    scroll->setWidget(host);
    host->adjustSize();
    // Short lists are shown whole and long ones scroll: content 300 high gives a minimum of 304,
    // content 700 high gives 480.
    scroll->setMinimumHeight(qMin(host->sizeHint().height() + 4, 480));
    _body = scroll;
    _bodyLayout->addWidget(_body);
}

// --- template lists

ChorePresetListDialog::ChorePresetListDialog(ProviderContainer &container, int maxHeight, bool countInHeadings,
                                             std::function<QString()> title, std::function<QString()> subtitle,
                                             QWidget *parent)
    : ChoreGroupedListDialog(container, 520, maxHeight, parent), _countInHeadings(countInHeadings) {
    // There is no render() in this constructor: the cards come from presetCard() of the derived
    // class, which virtual dispatch cannot reach until the derived constructor runs.
    setHeader(std::move(title), std::move(subtitle));
    setEmptyState(u"bookmark_border"_s, [] { return t().chore().template_().empty(); },
                  [] { return t().chore().template_().emptyDescription(); });
    // Both lists feed the view, as a category change can alter headings and group order without
    // touching a preset. Rendering is queued, so a notification never deletes cards in the middle
    // of the current call.
    _ref.watch(chorePresetsProvider, [this] { requestRender(); });
    _ref.watch(choreCategoriesProvider, [this] { requestRender(); });
}

ChoreGroupedListDialog::State ChorePresetListDialog::state() const {
    return stateOf(_ref.read(chorePresetsProvider), _ref.read(choreCategoriesProvider));
}

// Reached from render() only when state() reports neither loading, error nor empty; the unchecked
// dereferences below rely on both providers having a value then.
void ChorePresetListDialog::fillGroups(QVBoxLayout *layout, QWidget *host) {
    const QList<ChorePreset> &presets = *_ref.read(chorePresetsProvider).valueOrNull();
    const QList<ChoreCategory> &categories = *_ref.read(choreCategoriesProvider).valueOrNull();
    QList<std::optional<QString>> ids;
    // One id per preset, in the same order, so the indices in group.items can be used on presets
    // directly.
    for (const ChorePreset &preset : presets) ids.append(preset.categoryId());
    for (const ChoreCategoryGroup &group : groupByCategory(ids, categories)) {
        layout->addWidget(choreGroupHeading(group, categories, _countInHeadings, host));
        for (const int index : group.items) layout->addWidget(presetCard(presets.at(index), host));
        layout->addSpacing(8);
    }
}

// The line shared by both kinds of card: points, then the time if the preset has one. The layout
// is returned without a parent, so the caller must add it to the card's layout; the widgets
// already belong to the card.
QHBoxLayout *ChorePresetListDialog::presetMeta(const ChorePreset &preset, QWidget *card) {
    auto *meta = new QHBoxLayout();
    meta->setSpacing(6);
    meta->addWidget(chorePointsBadge(preset.points(), card));
    if (const auto time = preset.scheduledTimeLabel()) {
        meta->addWidget(UiKit::icon(u"schedule"_s, 14, AppColorSlot::secondaryLabel, card));
        meta->addWidget(UiKit::label(*time, 12, QFont::Normal, AppColorSlot::secondaryLabel, card));
    }
    meta->addStretch();
    return meta;
}

// --- manager

ChorePresetManageDialog::ChorePresetManageDialog(ProviderContainer &container, QWidget *parent)
    : ChorePresetListDialog(container, 650, true, [] { return t().chore().template_().manage(); }, nullptr, parent) {
    setObjectName(u"choreTemplateManager"_s);
    _add = addBottomButton(u"add"_s, [] { return t().chore().template_().add(); });
    _add->setObjectName(u"choreTemplateAdd"_s);
    connect(_add, &QPushButton::clicked, this,
            [this] { showChorePresetFormDialog(parentWidget() ? parentWidget() : this, _ref.container()); });
    // The first fill. At this point virtual calls reach this class's presetCard(); later renders
    // come from the watched providers and the text binding.
    render();
}

// Returns at once with the dialog shown window-modal. The call is qualified because this static
// open() hides the one from QDialog. window must not be null.
ChorePresetManageDialog *ChorePresetManageDialog::open(QWidget *window, ProviderContainer &container) {
    auto *dialog = new ChorePresetManageDialog(container, window->window());
    dialog->QDialog::open();
    return dialog;
}

// Looks the button up by object name; nullptr when no card for the id is on display. The pointer
// is good only until the next render(), which deletes the cards.
QPushButton *ChorePresetManageDialog::editButton(const QString &id) const {
    return findChild<QPushButton *>(u"choreTemplateEdit_"_s + id);
}

QPushButton *ChorePresetManageDialog::deleteButton(const QString &id) const {
    return findChild<QPushButton *>(u"choreTemplateDelete_"_s + id);
}

QWidget *ChorePresetManageDialog::presetCard(const ChorePreset &preset, QWidget *host) {
    QWidget *card = choreListCard(host);
    card->setObjectName(u"choreTemplateItem_"_s + preset.id());
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 8, 10);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(UiKit::label(preset.title(), 15, QFont::Bold, AppColorSlot::label, card));
    texts->addLayout(presetMeta(preset, card));
    row->addLayout(texts, 1);
    auto *edit = UiKit::iconButton(u"edit"_s, 20, AppColorSlot::secondaryLabel, card);
    edit->setObjectName(u"choreTemplateEdit_"_s + preset.id());
    // The handler keeps its own copy of the preset, so the form opens with the values the card was
    // built from.
    connect(edit, &QPushButton::clicked, this, [this, preset] {
        showChorePresetFormDialog(parentWidget() ? parentWidget() : this, _ref.container(), preset);
    });
    row->addWidget(edit);
    auto *remove = UiKit::iconButton(u"delete_outline"_s, 20, AppColorSlot::red, card);
    remove->setObjectName(u"choreTemplateDelete_"_s + preset.id());
    connect(remove, &QPushButton::clicked, this,
            [this, preset] { launch(confirmDelete(this, preset), u"ChorePresetManageDialog"_s); });
    row->addWidget(remove);
    return card;
}

// Static, with the preset taken by value: the coroutine's frame owns the copy, so it survives a
// render that deletes the card and its button while the question is open. The guard tells after
// each wait whether the dialog still exists, and self is not touched before that check.
QCoro::Task<void> ChorePresetManageDialog::confirmDelete(ChorePresetManageDialog *self, ChorePreset preset) {
    ObjectGuard guard(self);
    QCoro::Task<bool> question = ConfirmDialog::ask(self->parentWidget() ? self->parentWidget() : self,
                                                    t().chore().template_().delete_(),
                                                    t().chore().template_().deleteConfirm(preset.title()),
                                                    t().common().delete_());
    const bool yes = co_await question;
    if (!guard || !yes) co_return;
    const QString id = preset.id();
    QCoro::Task<bool> write = self->_ref.notifier(chorePresetNotifierProvider).deletePreset(id);
    co_await write;
    if (!guard) co_return;
    // Nothing is said either way: after a failed delete the reloaded list still holds the template.
    self->_ref.invalidate(chorePresetsProvider);
}

// --- selection

ChoreTemplateSelectDialog::ChoreTemplateSelectDialog(ProviderContainer &container, QWidget *parent)
    : ChorePresetListDialog(container, 600, false, [] { return t().chore().template_().selectTitle(); },
                            [] { return t().chore().template_().selectDescription(); }, parent) {
    setObjectName(u"choreTemplateSelectDialog"_s);
    render();
}

ChoreTemplateSelectDialog *ChoreTemplateSelectDialog::open(QWidget *window, ProviderContainer &container) {
    auto *dialog = new ChoreTemplateSelectDialog(container, window->window());
    dialog->QDialog::open();
    return dialog;
}

// nullptr when no card for the id is on display, as in the loading, error and empty views.
QWidget *ChoreTemplateSelectDialog::card(const QString &id) const {
    return findChild<QWidget *>(u"choreTemplateCard_"_s + id);
}

// Window and container are fetched before reject(), so that nothing after it depends on a member
// of the closing dialog.
void ChoreTemplateSelectDialog::choose(const ChorePreset &preset) {
    // This dialog goes first; the chore form opens over the window, not over the selection.
    QWidget *window = parentWidget() ? parentWidget() : this;
    ProviderContainer &container = _ref.container();
    reject();
    showChoreFormDialogWithPreset(window, container, preset);
}

QWidget *ChoreTemplateSelectDialog::presetCard(const ChorePreset &preset, QWidget *host) {
    // The card's handler checks this pointer on the click and again when the queued call runs. The
    // preset is copied along, so a render that removes the card in between does not affect the
    // choice.
    QPointer<ChoreTemplateSelectDialog> self(this);
    // Queued: choosing closes this dialog, the card included.
    auto *card = new Clickable([self, preset] {
        if (self) QMetaObject::invokeMethod(self, [self, preset] { if (self) self->choose(preset); },
                                            Qt::QueuedConnection);
    }, host);
    card->setObjectName(u"choreTemplateCard_"_s + preset.id());
    card->setCursor(Qt::PointingHandCursor);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setProperty("choreCard", true);
    // Same look as choreListCard() without a frame; that helper creates a plain QWidget, while
    // this card has to be a Clickable.
    ThemeBinding::bind(card, [card] {
        const AppColors c = UiKit::colors();
        card->setStyleSheet(u"QWidget[choreCard=\"true\"] { background: %1; border: none; border-radius: 12px; }"_s
                                .arg(UiKit::hex(c.secondaryBackground())));
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // The bar's colour comes from the category carried by the preset itself, not from the list
    // used for the headings. Without a category or a readable colour there is no bar.
    if (preset.category()) {
        if (const auto colour = ChoreFormKit::parseColor(preset.category()->color())) {
            auto *bar = new QWidget(card);
            bar->setObjectName(u"choreColorBar"_s);
            bar->setFixedSize(4, 40);
            // HexArgb puts the alpha first, as in #80FF0000 for a half-transparent red, so the
            // colour's transparency is kept.
            bar->setStyleSheet(u"background: %1; border-radius: 2px; border: none;"_s.arg(colour->name(QColor::HexArgb)));
            row->addWidget(bar);
        }
    }
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(UiKit::label(preset.title(), 15, QFont::Bold, AppColorSlot::label, card));
    // Only the first line is shown: "Sweep\nthen mop" gives "Sweep".
    if (preset.description()) {
        auto *desc = UiKit::label(preset.description()->section(u'\n', 0, 0), 12, QFont::Normal,
                                  AppColorSlot::secondaryLabel, card);
        desc->setMaximumWidth(380);
        // The elision width has to match the maximum width set above; a larger one would let the
        // label cut the text off without an ellipsis.
        desc->setText(desc->fontMetrics().elidedText(desc->text(), Qt::ElideRight, 380));
        texts->addWidget(desc);
    }
    texts->addLayout(presetMeta(preset, card));
    row->addLayout(texts, 1);
    // The arrow points towards the end of the row, so it is mirrored for right-to-left layouts.
    // The direction is read when the card is built.
    row->addWidget(UiKit::icon(layoutDirection() == Qt::RightToLeft ? u"chevron_left"_s : u"chevron_right"_s,
                               20, AppColorSlot::secondaryLabel, card));
    return card;
}

} // namespace kivelo
