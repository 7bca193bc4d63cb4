/*
 * Searches notes as the user types and opens the one picked. The text field writes the shared
 * query provider, the results provider is watched, and render() rebuilds the result area from the
 * state of both. Clicking a row leads through pick() to the coroutine runPick(), which asks the
 * optional mayLeave callback first and then sets the selected folder and note in the container.
 * The query lives outside the dialog, so it is emptied both on opening and on closing.
 */
#include "ui/widget/note/note_search_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "design_system/theme_binding.h"
#include "i18n/translation_provider.h"
#include "state/note/note_state.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/clickable.h"
#include "widgets/fitted_label.h"
#include "foundation/core/household_zone.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

NoteSearchDialog::NoteSearchDialog(ProviderContainer &container, MayLeave mayLeave, QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this), _mayLeave(std::move(mayLeave)) {
    setObjectName(u"noteSearchDialog"_s);
    setCardMaximumHeight(600);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(10);
    layout->addWidget(UiKit::label(t().note().searchNote(), 18, QFont::Bold, AppColorSlot::label, this));
    _field = new QLineEdit(this);
    _field->setObjectName(u"noteSearchField"_s);
    _field->setPlaceholderText(t().note().searchKeyword());
    _field->setClearButtonEnabled(true);
    QAction *searchIcon = _field->addAction(QIcon(), QLineEdit::LeadingPosition);
    searchIcon->setObjectName(u"noteSearchIcon"_s);
    ThemeBinding::bind(_field, [f = _field, searchIcon] {
        const AppColors c = AppTheme::colors();
        searchIcon->setIcon(QIcon(MaterialIcon::pixmap(u"search"_s, 18, c.secondaryLabel(), 2.0)));
        f->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                         "padding: 8px; font-size: 14px; }"_s.arg(UiKit::hex(c.secondaryBackground()),
                                                                   UiKit::hex(c.label()), UiKit::hex(c.separator())));
    });
    // Connected before any typing is possible. The field does not call render() itself; a redraw
    // comes through the watch on the results below.
    connect(_field, &QLineEdit::textChanged, this, [this](const QString &text) { _ref.set(noteSearchQueryProvider, text); });
    layout->addWidget(_field);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(320);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    // Holds a single child, _content, which render() replaces as a whole.
    _results = new QVBoxLayout(holder);
    _results->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *close = UiKit::textButton(QString(), t().common().close(), AppColorSlot::accent, this);
    close->setObjectName(u"noteSearchClose"_s);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Clears a term that may still be in the provider, so the first render() shows the prompt and
    // matches the empty field.
    _ref.set(noteSearchQueryProvider, QString());
    _ref.watch(noteSearchResultsProvider, [this] { render(); });
    render();
    _field->setFocus();
}

NoteSearchDialog::~NoteSearchDialog() = default;

// In QDialog, accept() and reject() both end in done(), so resetting the query here covers a
// picked note as well as a cancelled search.
void NoteSearchDialog::done(int result) {
    _ref.set(noteSearchQueryProvider, QString());
    DialogFrame::done(result);
}

// The day is taken in the household's zone, so a moment near midnight can fall on another date
// than in UTC. Numbers are not padded: 7 March 2024 gives 2024/3/7.
QString NoteSearchDialog::formatDate(const Timestamp &value) {
    const QDate d = HouseholdZone::dateOf(value.toDateTime());
    return u"%1/%2/%3"_s.arg(d.year()).arg(d.month()).arg(d.day());
}

// Throws away the old result area and builds a new one. The first call deletes a null pointer,
// which does nothing, and later deletions also take the widget out of _results. An empty query is
// checked first, so the prompt wins over whatever the results provider holds.
void NoteSearchDialog::render() {
    delete _content;
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretches above and below centre the message vertically. It captures locals by
    // reference, so it must not outlive this call.
    const auto centred = [&](const QString &text) {
        auto *label = UiKit::label(text, 13, QFont::Normal, AppColorSlot::secondaryLabel, _content);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setObjectName(u"noteSearchMessage"_s);
        layout->addStretch();
        layout->addWidget(label);
        layout->addStretch();
    };
    const AppColors c = AppTheme::colors();
    if (_ref.read(noteSearchQueryProvider).isEmpty()) {
        centred(t().note().inputSearchKeyword());
    } else {
        const auto &results = _ref.read(noteSearchResultsProvider);
        // A refresh does not take this branch but falls through to the error or the notes the
        // state still holds, so the list is not swapped for a loading view.
        if (results.isLoading() && !results.isRefreshing()) {
            layout->addWidget(new LoadingView(_content));
        } else if (results.hasError()) {
            centred(t().error().generic(results.errorText()));
        } else if (const auto *notes = results.valueOrNull(); notes && notes->isEmpty()) {
            centred(t().note().noSearchResults());
        } else if (notes) {
            for (const Note &note : *notes) {
                // The handler holds its own copy of the note, since the list it came from can be
                // replaced by a later search while the row still exists.
                auto *row = new Clickable([this, note] { pick(note); }, _content);
                row->setObjectName(u"noteSearchResult_"_s + note.id());
                row->setCursor(Qt::PointingHandCursor);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(8, 8, 8, 8);
                // A folder whose emoji is missing or empty shows 📁; a note without a folder gets
                // the note icon instead.
                line->addWidget(note.folder() ? UiKit::label(note.folder()->emoji().value_or(u"📁"_s).isEmpty()
                                                                  ? u"📁"_s
                                                                  : note.folder()->emoji().value_or(u"📁"_s),
                                                              16, QFont::Normal, c.label(), row)
                                              : UiKit::icon(u"note"_s, 16, c.secondaryLabel(), row));
                auto *texts = new QVBoxLayout();
                texts->setSpacing(2);
                auto *title = UiKit::label(QString(), 14, QFont::DemiBold, c.label(), row);
                title->setObjectName(u"noteSearchResultTitle"_s);
                fitToWidth(title, note.title().isEmpty() ? t().note().untitled() : note.title());
                texts->addWidget(title);
                if (note.folder()) {
                    auto *folder = UiKit::label(QString(), 12, QFont::Normal, c.secondaryLabel(), row);
                    fitToWidth(folder, note.folder()->name());
                    texts->addWidget(folder);
                }
                line->addLayout(texts, 1);
                // A note without an update time simply has no date at the end of its row.
                if (note.updatedAt()) line->addWidget(UiKit::label(formatDate(*note.updatedAt()), 12, QFont::Normal, c.secondaryLabel(), row));
                layout->addWidget(row);
                layout->addWidget(UiKit::separator(_content));
            }
            layout->addStretch();
        }
    }
    _results->addWidget(_content);
}

void NoteSearchDialog::pick(const Note &note) { launch(runPick(this, note), u"NoteSearchDialog"_s); }

// The note is taken by value: while mayLeave is awaited, a new render() can delete the row whose
// handler supplied it. The dialog itself may go too, hence the guard check before self is used
// again. A refusal returns with the dialog still open and the selection unchanged; an empty
// callback counts as agreement.
QCoro::Task<void> NoteSearchDialog::runPick(NoteSearchDialog *self, Note note) {
    ObjectGuard guard(self);
    ProviderContainer &container = self->_ref.container();
    if (self->_mayLeave && !(co_await self->_mayLeave(note))) co_return;
    if (!guard) co_return;
    // Reached only once leaving is agreed, so the flag for unsaved changes is dropped before the
    // selection moves to another note.
    container.set(hasUnsavedNoteChangesProvider, false);
    container.set(selectedNoteFolderIdProvider, note.folderId());
    container.set(selectedNoteIdProvider, std::optional<QString>(note.id()));
    // Accepting also runs done(), which empties the query.
    self->accept();
}

// Completes when the dialog closes for whatever reason. A picked note is not returned but found in
// the container's selection providers.
QCoro::Task<void> showNoteSearchDialog(QWidget *parent, ProviderContainer &container, NoteSearchDialog::MayLeave mayLeave) {
    auto *dialog = new NoteSearchDialog(container, std::move(mayLeave), parent);
    dialog->open();
    co_await qCoro(dialog, &QDialog::finished);
}

} // namespace kivelo
