#pragma once

#include "design_system/app_colors.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <functional>

class QPushButton;

namespace kivelo {

// The three ways of adding chores (from a template, a one-time chore for today, a recurring
// schedule) and links to the schedule and template managers. Every choice closes this dialog
// first and then opens the dialog that does the work.
class ChoreAddSelectionDialog : public DialogFrame {
    Q_OBJECT

public:
    enum class Choice { fromTemplate, addToday, createSchedule, manageSchedules, manageTemplates };

    ChoreAddSelectionDialog(ProviderContainer &container, QWidget *parent);

    // Opens the choice over `window` and returns at once (the chore page's add button).
    static ChoreAddSelectionDialog *open(QWidget *window, ProviderContainer &container);

    // The card or link of a choice ("choreAdd_fromTemplate", ...).
    QWidget *choiceWidget(Choice choice) const;
    // What a click on a card or link does: closes this dialog, then opens the next one.
    void choose(Choice choice);

private:
    QWidget *optionCard(Choice choice, const QString &icon, AppColorSlot accent, std::function<QString()> title,
                        std::function<QString()> description);

    ProviderContainer &_container;
};

} // namespace kivelo
