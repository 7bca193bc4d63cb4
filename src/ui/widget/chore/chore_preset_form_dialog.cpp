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

    auto *titleBox = new QVBoxLayout();
    titleBox->setSpacing(6);
    titleBox->addWidget(caption([] { return t().chore().choreName(); }, host));
    _titleField = new QLineEdit(_preset ? _preset->title() : QString(), host);
    _titleField->setObjectName(u"choreTitleField"_s);
    titleBox->addWidget(_titleField);
    _titleError = errorLabel(host);
    titleBox->addWidget(_titleError);
    layout->addLayout(titleBox);

    _category = new ChoreCategoryField(host);
    if (_preset) _category->setChosenId(_preset->categoryId());
    layout->addWidget(labelledRow(u"category"_s, [] { return t().common().category(); }, _category));

    addPointsRow(layout, _category, _preset ? _preset->points() : 10, _points, _pointsError);

    _time = new ChoreTimeField([] { return t().chore().schedule().notSet(); }, host);
    if (_preset) _time->setTime(_preset->defaultHour(), _preset->defaultMinute());
    layout->addWidget(labelledRow(u"schedule"_s, [] { return t().chore().time(); }, _time));

    auto *memoBox = new QVBoxLayout();
    memoBox->setSpacing(6);
    memoBox->addWidget(caption([] { return t().common().memo(); }, host));
    _memo = new QPlainTextEdit(_preset ? _preset->description().value_or(QString()) : QString(), host);
    _memo->setObjectName(u"choreMemoField"_s);
    _memo->setTabChangesFocus(true);
    _memo->setFixedHeight(QFontMetrics(_memo->font()).lineSpacing() * 3 + 30);
    memoBox->addWidget(_memo);
    layout->addLayout(memoBox);
    layout->addStretch();

    TextBinding::bind(this, [this] {
        _titleField->setPlaceholderText(t().chore().choreNameHint());
        _memo->setPlaceholderText(t().chore().memoHint());
    });
    _category->setCategories(_ref.watch(choreCategoriesProvider, [this] {
        _category->setCategories(_ref.read(choreCategoriesProvider));
    }));
    const QString initialTitle = _titleField->text();
    setUnsavedInputCheck([this, initialTitle] { return isSaving() || _titleField->text() != initialTitle; });
    fitBody();
    _titleField->setFocus();
}

ChorePresetFormDialog *ChorePresetFormDialog::open(QWidget *window, ProviderContainer &container,
                                                       std::optional<ChorePreset> preset) {
    auto *dialog = new ChorePresetFormDialog(container, std::move(preset), window->window());
    dialog->QDialog::open();
    return dialog;
}

void ChorePresetFormDialog::submit() { launch(save(this), u"ChorePresetFormDialog"_s); }

QCoro::Task<void> ChorePresetFormDialog::save(ChorePresetFormDialog *self) {
    if (self->isSaving()) co_return;
    ObjectGuard guard(self);
    const QString title = self->_titleField->text().trimmed();
    if (title.isEmpty()) {
        setError(self->_titleError, t().validation().enterTitle());
        co_return;
    }
    setError(self->_titleError, QString());
    const int points = chorePointsToSave(self->_points->text(), 10);
    self->setSaving(true);

    ChorePresetInput input;
    input.title = title;
    input.points = points;
    const QString memo = self->_memo->toPlainText().trimmed();
    if (!memo.isEmpty()) input.description = memo;
    input.categoryId = self->_category->chosenId();
    input.defaultHour = self->_time->hour();
    input.defaultMinute = self->_time->minute();

    auto &notifier = self->_ref.notifier(chorePresetNotifierProvider);
    bool ok = false;
    if (self->_preset) {
        const QString id = self->_preset->id();
        QCoro::Task<bool> write = notifier.updatePreset(id, std::move(input));
        ok = co_await write;
    } else {
        QCoro::Task<bool> write = notifier.createPreset(std::move(input));
        ok = co_await write;
    }
    if (!guard) co_return;
    if (!ok) {
        self->setSaving(false);
        self->showFailure(self->_ref.read(chorePresetNotifierProvider).errorText());
        co_return;
    }
    self->_ref.invalidate(chorePresetsProvider);
    self->setSaving(false);
    self->accept();
}

} // namespace kivelo
