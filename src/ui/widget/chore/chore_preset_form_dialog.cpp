/*
 * Builds the form that creates or edits a chore template and writes the result through the preset
 * notifier. The constructor fills the rows, from the given template if there is one, and finishes
 * the form last, once the fields it needs exist. Submitting starts a coroutine that reads the
 * fields, awaits the write and hands the outcome to the frame.
 */
#include "ui/widget/chore/chore_preset_form_dialog.h"

#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/ui_kit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

ChorePresetFormDialog::ChorePresetFormDialog(ProviderContainer &container, std::optional<ChorePreset> preset,
                                                 QWidget *parent)
    : ChoreFormFrame(container, 480, 600, parent), _preset(std::move(preset)) {
    setObjectName(u"choreTemplateFormDialog"_s);
    const bool editing = _preset.has_value();
    setTexts([editing] { return editing ? t().chore().template_().edit() : t().chore().template_().add(); },
             [editing] { return editing ? t().common().update() : t().common().create(); });
    QVBoxLayout *layout = body();
    QWidget *host = layout->parentWidget();

    _titleField = addTitleRow(layout, _preset ? _preset->title() : QString(), _titleError);

    _category = new ChoreCategoryField(host);
    if (_preset) _category->setChosenId(_preset->categoryId());
    layout->addWidget(labelledRow(u"category"_s, [] { return t().common().category(); }, _category));

    addPointsRow(layout, _category, _preset ? _preset->points() : 10, _points, _pointsError);

    _time = new ChoreTimeField([] { return t().chore().schedule().notSet(); }, host);
    if (_preset) _time->setTime(_preset->defaultHour(), _preset->defaultMinute());
    layout->addWidget(labelledRow(u"schedule"_s, [] { return t().chore().time(); }, _time));

    _memo = addMemoRow(layout, _preset ? _preset->description().value_or(QString()) : QString());
    layout->addStretch();

    finishForm(_titleField, _memo, _category);
}

ChorePresetFormDialog *ChorePresetFormDialog::open(QWidget *window, ProviderContainer &container,
                                                       std::optional<ChorePreset> preset) {
    auto *dialog = new ChorePresetFormDialog(container, std::move(preset), window->window());
    // The static open hides the one inherited from QDialog, so the base version has to be named.
    dialog->QDialog::open();
    return dialog;
}

void ChorePresetFormDialog::submit() { launch(save(this), u"ChorePresetFormDialog"_s); }

QCoro::Task<void> ChorePresetFormDialog::save(ChorePresetFormDialog *self) {
    // Tested before beginSave, which turns saving on, so a second submit during a write ends here.
    if (self->isSaving()) co_return;
    ObjectGuard guard(self);
    const auto entered = self->beginSave(self->_titleField, self->_titleError, self->_points, self->_memo);
    if (!entered) co_return;

    ChorePresetInput input;
    // An edit leaves the input's id unset and passes the template's id to updatePreset instead.
    if (!self->_preset) input.id = self->_create.id();
    input.title = entered->title;
    input.points = entered->points;
    input.description = entered->memo;
    input.categoryId = self->_category->chosenId();
    input.defaultHour = self->_time->hour();
    input.defaultMinute = self->_time->minute();

    auto &notifier = self->_ref.notifier(chorePresetNotifierProvider);
    QCoro::Task<bool> write = self->_preset ? notifier.updatePreset(self->_preset->id(), std::move(input))
                                            : notifier.createPreset(std::move(input));
    const bool ok = co_await write;
    // The dialog may have been destroyed during the write, so self is not touched before this
    // test.
    if (!guard) co_return;
    // The closure runs on success and makes the template list reload.
    self->finishSave(ok, self->_ref.read(chorePresetNotifierProvider).errorText(),
                     [self] { self->_ref.invalidate(chorePresetsProvider); });
}

} // namespace kivelo
