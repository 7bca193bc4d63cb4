/*
 * Runs two dialogs that a feature shapes through a Config of callbacks and strings: a manager that
 * lists entries, and an editor that fills in one draft. The manager reads its state through
 * _config.read and rebuilds its whole content in render() when the watched state or the texts
 * change. Its add and edit buttons open the editor that _config.editor makes, and the editor
 * passes a CategoryDraft to _config.save. Writes answer a CategoryWriteResult: an empty one means
 * there is nothing to tell, a text is a failure to show. These writes are coroutines that the
 * dialog may not outlive, so an ObjectGuard is checked after the wait, before any member is
 * touched.
 */
#include "ui/components/category_manager.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_ring.h"
#include "widgets/reorderable_list.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The colours are written into the style sheet as text, so the sheet is built inside a theme
// binding; set just once, it would keep the colours of the theme it was made under.
void styleCategoryField(QLineEdit *field) {
    ThemeBinding::bind(field, [field] {
        const AppColors c = UiKit::colors();
        field->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                             "padding: 8px; font-size: 14px; }"_s
                                 .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                      UiKit::hex(c.separator())));
    });
}

// One palette circle: the colour, and a black ring with a white check when chosen.
class PaletteCircle : public QWidget {
public:
    PaletteCircle(QColor color, bool selected, QWidget *parent) : QWidget(parent), _color(color), _selected(selected) {
        setFixedSize(32, 32);
        // The circle only paints. Mouse events pass through it to the Clickable underneath, which
        // does the selecting.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(_selected ? QPen(Qt::black, 3) : Qt::NoPen);
        p.setBrush(_color);
        // Inset by half of the 3 px ring, because a pen is centred on its outline: in the 32 px
        // square the ellipse runs from 1.5 to 30.5, so the stroke covers 0 to 32 and is not cut
        // off at the edge.
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        if (_selected) {
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // These points are absolute and fit the fixed 32 by 32 size; another size needs other
            // points.
            p.drawPolyline(QList<QPointF>{{10, 16.5}, {14.5, 21}, {22.5, 12}});
        }
    }

private:
    QColor _color;
    bool _selected;
};

} // namespace

// Waits for the write and drops its result, so a false also comes out as an empty failure: an
// editor using this closes and a manager shows no message. The task is taken by value, so it lives
// in this coroutine's frame during the wait.
QCoro::Task<CategoryWriteResult> categoryWriteUntold(QCoro::Task<bool> write) {
    co_await write;
    co_return std::nullopt;
}

// Runs the follow-up after the write whether it gave true or false, and before the caller gets the
// result. Only a write that throws skips it.
QCoro::Task<bool> categoryWriteThen(QCoro::Task<bool> write, std::function<void()> then) {
    const bool ok = co_await write;
    then();
    co_return ok;
}


// --- the editor ---------------------------------------------------------------------------------

CategoryEditor::CategoryEditor(Config config, const CategoryDraft &initial, QWidget *parent)
    : DialogFrame(config.width, parent), _config(std::move(config)), _color(initial.color) {
    // Taken from the member, because the parameter has been moved from by now. The base class
    // could still read config.width, since bases are initialised before members. The string
    // prefixes the object names in this dialog.
    const QString &names = _config.names;
    setObjectName(names + u"EditDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    layout->addWidget(title);
    layout->addSpacing(10);

    // Captions and buttons start with empty texts here and get them from the text binding at the
    // end of the constructor.
    QLabel *nameCaption = nullptr;
    _name = addField(layout, names + u"NameField"_s, initial.name, &nameCaption);
    _error = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _error->setObjectName(names + u"NameError"_s);
    _error->setWordWrap(true);
    _error->hide();
    layout->addWidget(_error);

    QLabel *emojiCaption = nullptr;
    // An optional field exists only if its caption callback is set. Without it the pointer stays
    // null, which is what the binding, the unsaved input check and runSave() test.
    if (_config.emojiCaption) {
        layout->addSpacing(10);
        _emoji = addField(layout, names + u"EmojiField"_s, initial.emoji.value_or(QString()), &emojiCaption);
    }

    QLabel *pointsCaption = nullptr;
    QLabel *unit = nullptr;
    if (_config.pointsCaption) {
        layout->addSpacing(10);
        pointsCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
        layout->addWidget(pointsCaption);
        auto *pointsRow = new QHBoxLayout();
        _points = new QLineEdit(initial.points, this);
        _points->setObjectName(names + u"PointsField"_s);
        // This is a hint for on-screen keyboards and rejects nothing. The draft carries the points
        // as typed text, so _config.save has to cope with an empty or non-numeric one.
        _points->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        styleCategoryField(_points);
        pointsRow->addWidget(_points, 1);
        unit = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
        pointsRow->addWidget(unit);
        layout->addLayout(pointsRow);
    }

    QLabel *colorCaption = nullptr;
    // With an empty palette there is no colour choice, but _color keeps the initial colour and
    // still goes into the draft.
    if (!_config.palette.isEmpty()) {
        layout->addSpacing(10);
        colorCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
        layout->addWidget(colorCaption);
        _palette = new QWidget(this);
        auto *flow = new FlowLayout(8, 8, _palette);
        flow->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_palette);
        renderPalette();
    }
    layout->addSpacing(12);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    _cancel->setObjectName(names + u"EditCancel"_s);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _save->setObjectName(names + u"EditSave"_s);
    _save->setMinimumWidth(90);
    // The ring lies centred inside the save button and is hidden until a save runs. setSaving()
    // finds it by its type among the button's children, so it must stay a child of _save.
    auto *ring = new ProgressRing(20, 2, Qt::white, _save);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    buttons->addWidget(_cancel);
    buttons->addSpacing(8);
    buttons->addWidget(_save);
    layout->addLayout(buttons);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_save, &QPushButton::clicked, this, [this] { launch(runSave(this), u"CategoryEditor"_s); });
    // Enter in any of its fields saves (where the feature wants it), Escape cancels even with a
    // typed name (the click outside still keeps it).
    if (_config.enterSaves) setMainAction(_save);
    setEscapeCancels(true);

    // The config holds callbacks instead of finished strings, so each run of this binding fetches
    // the texts afresh. Hints, unit and colour caption may be unset and then become empty; the
    // title, name caption and save label are called without a check and must be set.
    TextBinding::bind(this, [this, title, nameCaption, emojiCaption, pointsCaption, unit, colorCaption] {
        title->setText(_config.title());
        setWindowTitle(title->text());
        nameCaption->setText(_config.nameCaption());
        _name->setPlaceholderText(_config.nameHint ? _config.nameHint() : QString());
        if (_emoji) {
            emojiCaption->setText(_config.emojiCaption());
            _emoji->setPlaceholderText(_config.emojiHint ? _config.emojiHint() : QString());
        }
        if (_points) {
            pointsCaption->setText(_config.pointsCaption());
            unit->setText(_config.pointsUnit ? _config.pointsUnit() : QString());
        }
        if (colorCaption) colorCaption->setText(_config.colorCaption ? _config.colorCaption() : QString());
        _cancel->setText(t().common().cancel());
        // During a save the label stays blank under the ring; setSaving(false) fetches it again
        // afterwards.
        if (!_saving) _save->setText(_config.saveLabel());
    });
    // What was typed is not thrown away by a stray click outside.
    setUnsavedInputCheck([this, initial] {
        // Compares with a copy of the initial draft, so a value changed and then changed back
        // counts as untouched. The name is compared untrimmed: "Food" turned into "Food " counts
        // as a change even if saving would trim it. A running save counts as unsaved input too.
        return _saving || _name->text() != initial.name ||
               (_emoji && _emoji->text() != initial.emoji.value_or(QString())) ||
               (_points && _points->text() != initial.points) || _color != initial.color;
    });
    _name->setFocus();
}

// Adds a caption with a line edit below it and returns the edit. The caption is handed back
// through the pointer because its text is set later by the binding.
QLineEdit *CategoryEditor::addField(QVBoxLayout *layout, const QString &name, const QString &text, QLabel **caption) {
    *caption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(*caption);
    auto *field = new QLineEdit(text, this);
    field->setObjectName(name);
    styleCategoryField(field);
    layout->addWidget(field);
    return field;
}

// Asks isHidden() and not isVisible(), because a label in a dialog that is not on screen is never
// visible, even after show(). With snack bar feedback the label stays hidden, so this returns an
// empty string.
QString CategoryEditor::errorText() const { return _error->isHidden() ? QString() : _error->text(); }

// _color must be set before the redraw, since renderPalette() compares each circle with it.
// Without a palette only the value changes.
void CategoryEditor::selectColor(const QString &color) {
    _color = color;
    if (_palette) renderPalette();
}

// Throws away the circles and builds them anew from the configured palette. The cast relies on the
// constructor having given _palette a FlowLayout.
void CategoryEditor::renderPalette() {
    auto *flow = static_cast<FlowLayout *>(_palette->layout());
    // takeAt() hands over the layout item, but the item does not own its widget, so both are
    // deleted, the widget first while the item can still name it.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &text : _config.palette) {
        auto *holder = new Clickable([this, text] { selectColor(text); }, _palette);
        holder->setObjectName(_config.names + u"Color"_s);
        holder->setCursor(Qt::PointingHandCursor);
        // The circles share one object name, so these properties are what tells them apart from
        // outside.
        holder->setProperty("color", text);
        // The stored text is compared as it is: a colour written otherwise ticks no circle.
        holder->setProperty("selected", text == _color);
        holder->setFixedSize(32, 32);
        // Needs no layout: it has the same 32 by 32 size as its holder, sits at the holder's
        // corner and is deleted with it.
        new PaletteCircle(QColor(text), text == _color, holder);
        flow->addWidget(holder);
    }
}

// Switches the dialog between editing and saving. The label is cleared while saving so that the
// ring is not drawn over text, and both buttons are disabled.
void CategoryEditor::setSaving(bool saving) {
    _saving = saving;
    _save->setEnabled(!saving);
    _cancel->setEnabled(!saving);
    _save->setText(saving ? QString() : _config.saveLabel());
    _save->findChild<ProgressRing *>()->setVisible(saving);
}

// Shows a failure where the feature wants it: in a snack bar, or in the red label under the name,
// which stays until the next save with a non-empty name hides it.
void CategoryEditor::tell(const QString &text) {
    if (_config.feedback == Feedback::snackBar) {
        SnackBar::show(this, text, UiKit::error());
        return;
    }
    _error->setText(text);
    _error->show();
}

// The same path as a click on save, but as a task the caller can wait for.
QCoro::Task<void> CategoryEditor::submit() { return runSave(this); }

QCoro::Task<void> CategoryEditor::runSave(CategoryEditor *self) {
    // Enter, a click and submit() can all lead here; a second call during a save ends at once, so
    // the draft is not sent twice.
    if (self->_saving) co_return;
    // With trimName, "  Food " is saved as "Food" and a name of spaces alone counts as empty.
    // Without it both are sent as typed.
    const QString name = self->_config.trimName ? self->_name->text().trimmed() : self->_name->text();
    if (name.isEmpty()) {
        // Nothing is sent; the dialog stays open.
        if (self->_config.emptyNameMessage) self->tell(self->_config.emptyNameMessage());
        co_return;
    }
    self->_error->hide();
    CategoryDraft draft;
    draft.name = name;
    // An emptied emoji field leaves draft.emoji unset and does not store an empty string.
    if (self->_emoji && !self->_emoji->text().isEmpty()) draft.emoji = self->_emoji->text();
    if (self->_points) draft.points = self->_points->text();
    draft.color = self->_color;
    draft.newId = self->_create.id();
    self->setSaving(true);
    // Made before the wait, because the editor can be destroyed while the save is under way; self
    // may be used afterwards only if the guard still holds.
    ObjectGuard guard(self);
    QCoro::Task<CategoryWriteResult> saving = self->_config.save(std::move(draft));
    const CategoryWriteResult failure = co_await saving;
    if (!guard) co_return;
    // Reset before the outcome is looked at, so that after a failure the buttons work again and
    // the user can retry with what was typed.
    self->setSaving(false);
    // A returned text keeps the dialog open and is shown; an empty result falls through to
    // accept().
    if (failure) {
        self->tell(*failure);
        co_return;
    }
    self->accept();
}

// --- the manager --------------------------------------------------------------------------------

CategoryManager::CategoryManager(ProviderContainer &container, Config config, QWidget *parent)
    : DialogFrame(config.width, parent), _ref(container, this), _config(std::move(config)) {
    const QString &names = _config.names;
    setCardMaximumHeight(_config.maximumHeight);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 12, 12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title, 1);
    QPushButton *add = nullptr;
    // The button is made here for each position, but only the header variants are placed at once.
    // The footer and below-title ones are added further down, when their rows exist.
    switch (_config.add) {
    case AddButton::headerText:
        add = UiKit::textButton(u"add"_s, QString(), AppColorSlot::primary, this);
        header->addWidget(add);
        break;
    case AddButton::headerIcon:
        add = UiKit::iconButton(u"add"_s, 22, AppColorSlot::primary, this);
        header->addWidget(add);
        break;
    case AddButton::footer:
        add = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, this);
        break;
    case AddButton::belowTitle:
        add = UiKit::textButton(u"add"_s, QString(), AppColorSlot::primary, this);
        ThemeBinding::bind(add, [add] {
            // Appended to the existing sheet, because setting the border rule alone would drop the
            // styling textButton() gave.
            add->setStyleSheet(add->styleSheet() +
                               u"QPushButton { border: 1px solid %1; border-radius: 8px; padding: 8px; }"_s.arg(
                                   UiKit::hex(UiKit::colors().separator())));
        });
        break;
    }
    add->setObjectName(names + u"Add"_s);
    connect(add, &QPushButton::clicked, this, [this] { showCreateDialog(); });
    // The close button sits either in the header or in the footer, never in both, under the same
    // object name.
    if (!_config.closeInFooter) {
        QWidget *close = DialogFrame::closeButton(this, [this] { reject(); });
        close->setObjectName(names + u"Close"_s);
        header->addWidget(close);
    }
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));
    if (_config.add == AddButton::belowTitle) {
        auto *addRow = new QHBoxLayout();
        addRow->setContentsMargins(16, 12, 16, 4);
        addRow->addWidget(add);
        layout->addLayout(addRow);
    }

    auto *scroll = UiKit::transparentScroll(this);
    scroll->setMinimumHeight(360);
    auto *holder = new QWidget(scroll);
    // _body lasts as long as the dialog and holds one widget, _content, which render() replaces.
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    QPushButton *close = nullptr;
    if (_config.closeInFooter || _config.add == AddButton::footer) {
        layout->addWidget(UiKit::separator(this));
        auto *footer = new QHBoxLayout();
        footer->setContentsMargins(16, 10, 16, 10);
        footer->addStretch();
        if (_config.add == AddButton::footer) footer->addWidget(add);
        if (_config.closeInFooter) {
            close = UiKit::textButton(QString(), QString(), AppColorSlot::primary, this);
            close->setObjectName(names + u"Close"_s);
            connect(close, &QPushButton::clicked, this, &QDialog::reject);
            footer->addWidget(close);
        }
        layout->addLayout(footer);
    }

    // Also calls render(), since the badges, tooltips and the error and empty texts in the list
    // are plain strings fetched while it is built. _body must therefore exist before this point.
    // The footer's close pointer is null when the button is in the header.
    TextBinding::bind(this, [this, title, add, close] {
        title->setText(_config.title());
        setWindowTitle(title->text());
        if (_config.add == AddButton::headerIcon) {
            add->setToolTip(_config.addLabel());
        } else {
            add->setText(_config.addLabel());
        }
        if (close) close->setText(t().common().close());
        render();
    });
    _config.watch(_ref, [this] { render(); });
}

// Gives the ids in displayed order. While an error, the loading view or the empty text is shown
// there are no rows, and the list is empty.
QStringList CategoryManager::shownIds() const {
    QStringList ids;
    if (_rows.isEmpty()) return ids;
    for (const CategoryEntry &entry : _shown) ids.append(entry.id);
    return ids;
}

void CategoryManager::render() {
    // Deleting the content destroys the rows and the list inside it, so the pointers to them are
    // reset right away. On the first run _content is expected to be null, which delete accepts.
    delete _content;
    _list = nullptr;
    _rows.clear();
    _shown.clear();
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    _body->addWidget(_content);
    const QString &names = _config.names;
    const CategoryListState state = _config.read(_ref);
    // The order of the checks matters: an error wins even if entries are present, unset entries
    // mean still loading, and only a set but empty list gets the empty text.
    if (state.error) {
        auto *text = UiKit::label(_config.errorText(*state.error), 14, QFont::Normal, AppColorSlot::secondaryLabel,
                                  _content);
        text->setObjectName(names + u"Error"_s);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text, 1);
        return;
    }
    if (!state.entries) {
        layout->addWidget(new LoadingView(_content), 1);
        return;
    }
    _shown = *state.entries;
    if (_shown.isEmpty()) {
        layout->addStretch();
        if (!_config.emptyIcon.isEmpty()) {
            layout->addWidget(UiKit::icon(_config.emptyIcon, 48, AppColorSlot::tertiaryLabel, _content), 0,
                              Qt::AlignHCenter);
        }
        auto *text = UiKit::label(_config.emptyText(), 14, QFont::Normal, AppColorSlot::secondaryLabel, _content);
        text->setObjectName(names + u"Empty"_s);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text, 0, Qt::AlignHCenter);
        if (_config.emptyAddLabel) {
            layout->addSpacing(8);
            auto *add = _config.emptyAddFilled
                            ? UiKit::filledButton(u"add"_s, _config.emptyAddLabel(), AppColorSlot::primary, _content)
                            : UiKit::textButton(u"add"_s, _config.emptyAddLabel(), AppColorSlot::primary, _content);
            add->setObjectName(names + u"EmptyAdd"_s);
            connect(add, &QPushButton::clicked, this, [this] { showCreateDialog(); });
            layout->addWidget(add, 0, Qt::AlignHCenter);
        }
        layout->addStretch();
        return;
    }
    // The rows are built without a parent; the plain column or the ReorderableList below takes
    // them over.
    for (const CategoryEntry &entry : _shown) _rows.append(buildRow(entry));
    if (_config.handle == Handle::none) {
        auto *column = new QWidget(_content);
        column->setObjectName(names + u"List"_s);
        auto *rows = new QVBoxLayout(column);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (QWidget *row : std::as_const(_rows)) {
            row->setParent(column);
            rows->addWidget(row);
        }
        layout->addWidget(column);
    } else {
        _list = new ReorderableList(_content);
        _list->setObjectName(names + u"List"_s);
        _list->setRows(_rows);
        connect(_list, &ReorderableList::reordered, this,
                [this](int from, int gap) { launch(reorderRows(from, gap), u"CategoryManager"_s); });
        layout->addWidget(_list);
    }
    // Takes up the spare height, so a short list stays at the top.
    layout->addStretch();
}

// Builds one row and returns it without a parent, so the caller must place it. The entry's id goes
// into both the object name and a property.
QWidget *CategoryManager::buildRow(const CategoryEntry &entry) {
    const QString &names = _config.names;
    auto *outer = new QWidget();
    outer->setObjectName(names + u"Row_"_s + entry.id);
    outer->setProperty("categoryId", entry.id);
    auto *margin = new QHBoxLayout(outer);
    margin->setContentsMargins(16, 4, 16, 4);
    auto *tile = new QWidget(outer);
    tile->setObjectName(u"categoryTile"_s);
    tile->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(tile, [tile] {
        // The selector names the tile, so the background does not spread to the labels and buttons
        // inside it.
        tile->setStyleSheet(u"#categoryTile { background: %1; border-radius: 10px; }"_s.arg(
            UiKit::hex(UiKit::colors().secondaryBackground())));
    });
    margin->addWidget(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    const auto handle = [&] { return UiKit::icon(u"drag_handle"_s, 20, AppColorSlot::tertiaryLabel, tile); };
    if (_config.handle == Handle::leading) row->addWidget(handle());
    // One mark per row: the dot comes first, then the emoji, then the icon shared by the whole
    // list. An entry with both a dot and an emoji shows only the dot.
    if (entry.dot) {
        row->addWidget(UiKit::dot(*entry.dot, 16, tile));
    } else if (!entry.emoji.isEmpty()) {
        row->addWidget(UiKit::label(entry.emoji, 24, QFont::Normal, AppColorSlot::label, tile));
    } else {
        row->addWidget(UiKit::icon(_config.icon, 20, AppColorSlot::secondaryLabel, tile));
    }
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    auto *name = UiKit::label(BoundedText::clip(entry.name, 200), 14,
                              entry.detail.isEmpty() ? QFont::Normal : QFont::Bold, AppColorSlot::label, tile);
    name->setObjectName(names + u"Name"_s);
    texts->addWidget(name);
    if (!entry.detail.isEmpty()) {
        texts->addWidget(UiKit::label(entry.detail, 12, QFont::Normal, AppColorSlot::secondaryLabel, tile));
    }
    row->addLayout(texts, 1);
    // A fixed entry gets a badge in place of the edit and delete buttons, so neither action can be
    // started from its row.
    if (entry.fixed) {
        const AppColors c = UiKit::colors();
        auto *badge = UiKit::label(_config.presetBadge ? _config.presetBadge() : QString(), 11, QFont::Normal,
                                   c.accent(), tile);
        badge->setObjectName(names + u"PresetBadge"_s);
        ThemeBinding::bind(badge, [badge] {
            const AppColors colors = UiKit::colors();
            QColor wash = colors.accent();
            wash.setAlphaF(0.1);
            // HexArgb is needed for the faint wash: the default name() leaves out the alpha and
            // would paint the badge in solid accent, the same colour as its text.
            badge->setStyleSheet(u"background: %1; color: %2; border-radius: 4px; padding: 2px 8px;"_s.arg(
                wash.name(QColor::HexArgb), colors.accent().name(QColor::HexArgb)));
        });
        row->addWidget(badge, 0, Qt::AlignVCenter);
    } else {
        auto *edit = UiKit::iconButton(u"edit"_s, _config.buttonSize, AppColorSlot::secondaryLabel, tile);
        edit->setObjectName(names + u"Edit"_s);
        edit->setToolTip(t().common().edit());
        // The entry is captured by value, because the reference points to list data that the next
        // render() replaces while the button's handler still needs it.
        connect(edit, &QPushButton::clicked, this, [this, entry] { showEditDialog(entry); });
        row->addWidget(edit);
        auto *remove = UiKit::iconButton(_config.deleteIcon, _config.buttonSize, AppColorSlot::red, tile);
        remove->setObjectName(names + u"Delete"_s);
        remove->setToolTip(t().common().delete_());
        connect(remove, &QPushButton::clicked, this,
                [this, entry] { launch(confirmDelete(this, entry), u"CategoryManager"_s); });
        row->addWidget(remove);
    }
    if (_config.handle == Handle::trailing) row->addWidget(handle());
    return outer;
}

// Opens the editor without blocking and waits until it is finished. Accepted or cancelled makes no
// difference here, as the editor has done its own saving; the list changes through the watched
// state.
QCoro::Task<void> CategoryManager::runEditor(CategoryEditor *opened) {
    QPointer<CategoryEditor> editor(opened);
    editor->open();
    co_await qCoro(editor.data(), &QDialog::finished);
}

void CategoryManager::showCreateDialog() {
    // No entry means the editor is to create one; showEditDialog() passes the entry to change.
    launch(runEditor(_config.editor(_ref.container(), std::nullopt, this)), u"CategoryManager"_s);
}

void CategoryManager::showEditDialog(const CategoryEntry &entry) {
    launch(runEditor(_config.editor(_ref.container(), entry, this)), u"CategoryManager"_s);
}

void CategoryManager::report(const CategoryWriteResult &result) {
    if (result) SnackBar::show(this, *result, UiKit::error());
}

// The entry is taken by value: the coroutine outlives the click, and the row it came from may be
// rebuilt while the question is open.
QCoro::Task<void> CategoryManager::confirmDelete(CategoryManager *self, CategoryEntry entry) {
    ObjectGuard guard(self);
    QCoro::Task<bool> question =
        ConfirmDialog::ask(self, self->_config.deleteTitle(), self->_config.deleteMessage(entry), t().common().delete_());
    const bool yes = co_await question;
    // If the manager went away while the question was open, nothing is deleted, even after a yes.
    if (!guard || !yes) co_return;
    ProviderContainer *container = &self->_ref.container();
    // The removal gets the container and not _ref, because _ref is a member of this dialog and
    // goes away with it.
    QCoro::Task<CategoryWriteResult> removal = self->_config.remove(container, entry);
    const CategoryWriteResult failure = co_await removal;
    // The removal has already been carried out or has failed by now; without the dialog only the
    // message and the reload are left out.
    if (!guard) co_return;
    self->report(failure);
    // Reloaded either way: the list shows what is stored.
    self->_config.afterDelete(self->_ref);
}

QCoro::Task<void> CategoryManager::reorderRows(int from, int gap) { return runReorder(this, from, gap); }

QCoro::Task<void> CategoryManager::runReorder(CategoryManager *self, int from, int gap) {
    // Queued, because this runs inside the list's own reordered signal and render() deletes that
    // list. With self as the context object, the call is dropped if the dialog is destroyed first.
    if (!self->_config.reorder) {
        // Nothing stores this order: the rows go back to the stored one.
        QMetaObject::invokeMethod(self, [self] { self->render(); }, Qt::QueuedConnection);
        co_return;
    }
    // A drop while the previous order is still being written is ignored; the list shows the
    // stored order once that write has reloaded.
    if (self->_writingOrder || !moved(self->_shown, from, gap)) co_return;
    ObjectGuard guard(self);
    // Set before the write starts and cleared once it has answered. If the dialog is gone by then,
    // the flag is gone too and must not be touched.
    self->_writingOrder = true;
    QCoro::Task<CategoryWriteResult> write = self->_config.reorder(&self->_ref.container(), from, gap);
    const CategoryWriteResult failure = co_await write;
    if (!guard) co_return;
    // Cleared on failure as well, otherwise one failed write would block every later drop in this
    // dialog.
    self->_writingOrder = false;
    self->report(failure);
    // The rows keep their order until the reloaded list arrives (after a failure, the former one).
    if (self->_config.afterReorder) self->_config.afterReorder(self->_ref);
}

} // namespace kivelo
