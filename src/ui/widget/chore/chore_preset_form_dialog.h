#pragma once

#include "ui/widget/chore/chore_form_dialog.h"

namespace kivelo {

// Creates a chore template, or edits one: title, category, points, default time and memo. A
// failed write keeps the dialog open with everything entered.
class ChorePresetFormDialog : public ChoreFormFrame {
    Q_OBJECT

public:
    ChorePresetFormDialog(ProviderContainer &container, std::optional<ChorePreset> preset, QWidget *parent);

    // Opens the form over `window` (for the template, or a new one) and returns at once.
    static ChorePresetFormDialog *open(QWidget *window, ProviderContainer &container,
                                         std::optional<ChorePreset> preset = std::nullopt);

    bool isEditing() const { return _preset.has_value(); }
    QLineEdit *titleField() const { return _titleField; }
    QLabel *titleError() const { return _titleError; }
    QLineEdit *pointsField() const { return _points; }
    QLabel *pointsError() const { return _pointsError; }
    QPlainTextEdit *memoField() const { return _memo; }
    ChoreCategoryField *categoryField() const { return _category; }
    ChoreTimeField *timeField() const { return _time; }

protected:
    void submit() override;

private:
    static QCoro::Task<void> save(ChorePresetFormDialog *self);

    std::optional<ChorePreset> _preset;
    QLineEdit *_titleField;
    QLabel *_titleError;
    ChoreCategoryField *_category;
    QLineEdit *_points;
    QLabel *_pointsError;
    ChoreTimeField *_time;
    QPlainTextEdit *_memo;
};

} // namespace kivelo
