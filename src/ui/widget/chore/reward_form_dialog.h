#pragma once

#include "model/core/chore/chore_reward.h"
#include "ui/widget/chore/chore_form_dialog.h"

namespace kivelo {

// Creates a reward of the group, or edits one: title, optional description and the points it
// costs (100 when the text is not a whole number). A blank title saves nothing; a failed write
// keeps the dialog open with everything entered.
class RewardFormDialog : public ChoreFormFrame {
    Q_OBJECT

public:
    RewardFormDialog(ProviderContainer &container, std::optional<ChoreReward> reward, QWidget *parent);

    static RewardFormDialog *open(QWidget *window, ProviderContainer &container,
                                  std::optional<ChoreReward> reward = std::nullopt);

    bool isEditing() const { return _reward.has_value(); }
    QLineEdit *titleField() const { return _titleField; }
    QLineEdit *descriptionField() const { return _description; }
    QLineEdit *pointsField() const { return _points; }
    QLabel *pointsError() const { return _pointsError; }

protected:
    void submit() override;

private:
    static QCoro::Task<void> save(RewardFormDialog *self);

    std::optional<ChoreReward> _reward;
    QLineEdit *_titleField;
    QLineEdit *_description;
    QLineEdit *_points;
    QLabel *_pointsError;
};

} // namespace kivelo
