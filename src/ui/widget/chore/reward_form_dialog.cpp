/*
 * Builds the form for a reward and writes it through the reward notifier. Whether _reward holds a
 * value decides the texts, the starting input and which write is called. submit() starts save(), a
 * coroutine that checks the input, marks the dialog as saving and waits for the write. It then has
 * the reward list reloaded and either closes the dialog or shows the failure.
 */
#include "ui/widget/chore/reward_form_dialog.h"

#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

RewardFormDialog::RewardFormDialog(ProviderContainer &container, std::optional<ChoreReward> reward, QWidget *parent)
    : ChoreFormFrame(container, 448, 600, parent), _reward(std::move(reward)) {
    setObjectName(u"rewardFormDialog"_s);
    useAlertLook();
    const bool editing = _reward.has_value();
    setTexts([editing] { return editing ? t().chore().reward().edit() : t().chore().reward().add(); },
             [editing] { return editing ? t().common().update() : t().common().create(); });
    QVBoxLayout *layout = body();
    QWidget *host = layout->parentWidget();

    // The edit pointer is taken by reference because the lambda creates the line edit and stores
    // it in the member passed in. Both calls must come before the placeholder binding and the
    // focus call, which use those members.
    const auto field = [&](std::function<QString()> label, QLineEdit *&edit, const QString &text, const QString &name) {
        auto *box = new QVBoxLayout();
        box->setSpacing(6);
        box->addWidget(caption(std::move(label), host, false));
        edit = new QLineEdit(text, host);
        edit->setObjectName(name);
        box->addWidget(edit);
        layout->addLayout(box);
    };
    field([] { return t().chore().reward().rewardName(); }, _titleField, _reward ? _reward->title() : QString(),
          u"rewardTitleField"_s);
    field([] { return t().chore().reward().description(); }, _description,
          _reward ? _reward->description().value_or(QString()) : QString(), u"rewardDescriptionField"_s);

    auto *pointsBox = new QVBoxLayout();
    pointsBox->setSpacing(6);
    pointsBox->addWidget(caption([] { return t().chore().reward().requiredPoints(); }, host, false));
    auto *pointsRow = new QHBoxLayout();
    _points = new QLineEdit(QString::number(_reward ? _reward->points() : 100), host);
    _points->setObjectName(u"rewardPointsField"_s);
    // A hint for on-screen keyboards that restricts nothing typed, so save() still has to read the
    // text as a number.
    _points->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    pointsRow->addWidget(_points, 1);
    auto *unit = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, host);
    TextBinding::bind(unit, [unit] { unit->setText(t().chore().point().unit()); });
    pointsRow->addWidget(unit);
    pointsBox->addLayout(pointsRow);
    _pointsError = errorLabel(host);
    _pointsError->setObjectName(u"rewardPointsError"_s);
    pointsBox->addWidget(_pointsError);
    layout->addLayout(pointsBox);
    layout->addStretch();

    TextBinding::bind(this, [this] {
        _titleField->setPlaceholderText(t().chore().reward().rewardNameHint());
        _description->setPlaceholderText(t().chore().reward().descriptionHint());
    });
    // Taken after the field is filled and copied into the check, so the comparison is with the
    // title the form opened with. A running save also counts as unsaved input.
    const QString initialTitle = _titleField->text();
    setUnsavedInputCheck([this, initialTitle] { return isSaving() || _titleField->text() != initialTitle; });
    fitBody();
    _titleField->setFocus();
}

RewardFormDialog *RewardFormDialog::open(QWidget *window, ProviderContainer &container,
                                         std::optional<ChoreReward> reward) {
    // window may be a child widget; its top-level window becomes the parent, so it must not be
    // null.
    auto *dialog = new RewardFormDialog(container, std::move(reward), window->window());
    // Qualified because the static open() hides QDialog's. It returns at once and does not wait
    // for the dialog to finish.
    dialog->QDialog::open();
    return dialog;
}

void RewardFormDialog::submit() { launch(save(this), u"RewardFormDialog"_s); }

QCoro::Task<void> RewardFormDialog::save(RewardFormDialog *self) {
    // A second submit while a write is under way ends here, so one form does not start two writes
    // at a time.
    if (self->isSaving()) co_return;
    // Set up before the first co_await, while self is sure to exist.
    ObjectGuard guard(self);
    const QString title = self->_titleField->text().trimmed();
    if (title.isEmpty()) co_return;
    const std::optional<int> points = rewardCostToSave(self->_points->text(), 100);
    if (!points) {
        setError(self->_pointsError, t().validation().enterValidAmount());
        co_return;
    }
    // Removes the message an earlier attempt may have left.
    setError(self->_pointsError, QString());
    self->setSaving(true);
    std::optional<QString> description;
    // A blank description is passed as no value, not as an empty string.
    if (const QString text = self->_description->text().trimmed(); !text.isEmpty()) description = text;

    auto &notifier = self->_ref.notifier(choreRewardNotifierProvider);
    bool ok = false;
    if (self->_reward) {
        // Copied into the coroutine, so the id lasts through the wait even if the dialog and its
        // _reward are destroyed meanwhile.
        const QString id = self->_reward->id();
        QCoro::Task<bool> write = notifier.updateReward(id, title, *points, description);
        ok = co_await write;
    } else {
        QCoro::Task<bool> write = notifier.createReward(title, *points, description, self->_create.id());
        ok = co_await write;
    }
    // The dialog may have been destroyed during the wait, so nothing may go through self before
    // this test.
    if (!guard) co_return;
    // Done before the result is looked at, so the list is also fetched afresh after a failed
    // write.
    self->_ref.invalidate(choreRewardsProvider);
    if (!ok) {
        // Said as a failure, the dialog open with what was typed.
        self->setSaving(false);
        self->showFailure(self->_ref.read(choreRewardNotifierProvider).errorText());
        co_return;
    }
    // Cleared before closing, because the unsaved-input check answers true while a save runs.
    self->setSaving(false);
    self->accept();
}

} // namespace kivelo
