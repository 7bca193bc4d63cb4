#include "ui/widget/todo/category_edit_dialog.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "reactive/reactive.h"
#include "widgets/progress_ring.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

CategoryEditDialog::CategoryEditDialog(std::optional<TodoCategory> category, OnSave onSave, QWidget *parent)
    : DialogFrame(400, parent), _category(std::move(category)), _onSave(std::move(onSave)) {
    setObjectName(u"categoryEditDialog"_s);
    const bool adding = !_category;
    setWindowTitle(adding ? t().todo().addCategory() : t().todo().editCategory());

    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(UiKit::label(windowTitle(), 18, QFont::Bold, AppColorSlot::label, this));
    layout->addSpacing(8);
    layout->addWidget(UiKit::label(t().todo().categoryName(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this));
    _name = new QLineEdit(_category ? _category->name() : QString(), this);
    _name->setObjectName(u"categoryNameField"_s);
    _name->setPlaceholderText(t().todo().enterCategoryName());
    // Enter in the name field does nothing further: saving is the button's job.
    ThemeBinding::bind(_name, [field = _name] {
        const AppColors c = UiKit::colors();
        field->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                                            "border-radius: 8px; padding: 8px; font-size: 14px; }")
                                 .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                      UiKit::hex(c.separator())));
    });
    layout->addWidget(_name);
    _error = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _error->setObjectName(u"categoryNameError"_s);
    _error->setWordWrap(true);
    _error->hide();
    layout->addWidget(_error);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    _cancel = UiKit::textButton(QString(), t().common().cancel(), AppColorSlot::label, this);
    _cancel->setObjectName(u"categoryEditCancel"_s);
    _save = UiKit::filledButton(QString(), adding ? t().common().add() : t().common().save(), AppColorSlot::accent, this);
    _save->setObjectName(u"categoryEditSave"_s);
    _save->setDefault(false);
    _save->setAutoDefault(false);
    _cancel->setAutoDefault(false);
    _save->setMinimumWidth(80);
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
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"CategoryEditDialog"_s); });
    _name->setFocus();
}

void CategoryEditDialog::setSaving(bool saving) {
    _saving = saving;
    _save->setEnabled(!saving);
    _cancel->setEnabled(!saving);
    _save->setText(saving ? QString() : (_category ? t().common().save() : t().common().add()));
    _save->findChild<ProgressRing *>()->setVisible(saving);
}

QCoro::Task<void> CategoryEditDialog::save(CategoryEditDialog *self) {
    const QString name = self->_name->text().trimmed();
    if (name.isEmpty()) {
        self->_error->setText(t().todo().pleaseEnterCategoryName());
        self->_error->show();
        co_return;
    }
    self->_error->hide();
    self->setSaving(true);
    ObjectGuard guard(self);
    const bool ok = co_await self->_onSave(name);
    if (!guard) co_return;
    self->setSaving(false);
    if (!ok) {
        self->_error->setText(t().error().saveFailed(t().error().occurredGeneric()));
        self->_error->show();
        co_return;
    }
    self->accept();
}

} // namespace kivelo
