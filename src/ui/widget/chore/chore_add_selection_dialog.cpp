/*
 * Offers the ways to add a chore and passes control to the dialog for the one picked. Three large
 * cards and two small links below them all lead to choose(), which closes this dialog and then
 * opens the next one on the parent window. A pick reaches choose() through the event loop, so the
 * dialog is not closed inside the clicked widget's own handler. Each card and link carries an
 * object name built from its choice, and choiceWidget() finds it again by that name.
 */
#include "ui/widget/chore/chore_add_selection_dialog.h"
#include "ui/widget/chore/chore_dialogs.h"

#include "design_system/theme_binding.h"
#include "foundation/color_util.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_form_dialog.h"
#include "ui/widget/chore/chore_schedule_form_dialog.h"
#include "ui/widget/chore/chore_schedule_list_dialog.h"
#include "ui/widget/chore/chore_template_manager.h"
#include "widgets/clickable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The stable text for a choice, used as the tail of an object name: addToday gives
// "choreAdd_addToday". The constructor, optionCard() and choiceWidget() must all build names
// through it, or the lookup stops matching.
QString choiceName(ChoreAddSelectionDialog::Choice choice) {
    switch (choice) {
    case ChoreAddSelectionDialog::Choice::fromTemplate: return u"fromTemplate"_s;
    case ChoreAddSelectionDialog::Choice::addToday: return u"addToday"_s;
    case ChoreAddSelectionDialog::Choice::createSchedule: return u"createSchedule"_s;
    case ChoreAddSelectionDialog::Choice::manageSchedules: return u"manageSchedules"_s;
    case ChoreAddSelectionDialog::Choice::manageTemplates: return u"manageTemplates"_s;
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new choice is not handled here.
    return {};
}

} // namespace

// Builds the card from top to bottom: header, three option cards, then the row of links. Labels
// start blank and get their words from the text binding at the end.
ChoreAddSelectionDialog::ChoreAddSelectionDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(440, parent, 16), _container(container) {
    setObjectName(u"choreAddSelectionDialog"_s);
    QVBoxLayout *outer = cardLayout();
    // Zero margins let the separators run edge to edge; each section then sets its own padding.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(24, 16, 12, 12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title, 1);
    header->addWidget(DialogFrame::closeButton(this, [this] { reject(); }));
    outer->addLayout(header);
    outer->addWidget(UiKit::separator(this));

    auto *cards = new QVBoxLayout();
    cards->setContentsMargins(20, 20, 20, 20);
    cards->setSpacing(12);
    cards->addWidget(optionCard(Choice::fromTemplate, u"bookmark_border"_s, AppColorSlot::accent,
                                [] { return t().chore().addSelection().fromTemplate(); },
                                [] { return t().chore().addSelection().fromTemplateDesc(); }));
    cards->addWidget(optionCard(Choice::addToday, u"add_circle_outline"_s, AppColorSlot::green,
                                [] { return t().chore().addSelection().addToday(); },
                                [] { return t().chore().addSelection().addTodayDesc(); }));
    cards->addWidget(optionCard(Choice::createSchedule, u"repeat"_s, AppColorSlot::orange,
                                [] { return t().chore().addSelection().createSchedule(); },
                                [] { return t().chore().addSelection().createScheduleDesc(); }));
    outer->addLayout(cards);

    outer->addWidget(UiKit::separator(this));
    auto *links = new QHBoxLayout();
    links->setContentsMargins(16, 8, 16, 12);
    links->addStretch();
    auto *schedules = UiKit::textButton(u"repeat"_s, QString(), AppColorSlot::secondaryLabel, this);
    schedules->setObjectName(u"choreAdd_"_s + choiceName(Choice::manageSchedules));
    auto *templates = UiKit::textButton(u"bookmark_border"_s, QString(), AppColorSlot::secondaryLabel, this);
    templates->setObjectName(u"choreAdd_"_s + choiceName(Choice::manageTemplates));
    for (QPushButton *link : {schedules, templates}) {
        QFont font = link->font();
        font.setPixelSize(12);
        link->setFont(font);
    }
    // Queued because choose() closes the dialog that owns the button; the call runs only after the
    // button has finished handling its click.
    connect(schedules, &QPushButton::clicked, this, [this] { choose(Choice::manageSchedules); }, Qt::QueuedConnection);
    connect(templates, &QPushButton::clicked, this, [this] { choose(Choice::manageTemplates); }, Qt::QueuedConnection);
    links->addWidget(schedules);
    auto *line = UiKit::separator(this, true);
    line->setFixedSize(1, 20);
    links->addWidget(line);
    links->addWidget(templates);
    links->addStretch();
    outer->addLayout(links);

    // The pointers are captured by value because the constructor's locals are gone if this runs
    // later. The title label is set first, since the window title is copied from it.
    TextBinding::bind(this, [=, this] {
        title->setText(t().chore().addSelection().title());
        setWindowTitle(title->text());
        schedules->setText(t().chore().schedule().manage());
        templates->setText(t().chore().template_().manage());
    });
}

// Parents the dialog to the top-level window of the given widget and returns without waiting for a
// choice. The QDialog:: prefix is needed because this static open() hides the inherited one.
ChoreAddSelectionDialog *ChoreAddSelectionDialog::open(QWidget *window, ProviderContainer &container) {
    auto *dialog = new ChoreAddSelectionDialog(container, window->window());
    dialog->QDialog::open();
    return dialog;
}

// Finds a card or a link alike, by object name; null if no child has that name.
QWidget *ChoreAddSelectionDialog::choiceWidget(Choice choice) const {
    return findChild<QWidget *>(u"choreAdd_"_s + choiceName(choice));
}

// Runs from the event loop for both cards and links. The window and container are read into locals
// before reject(), so the switch below needs no member of the closed dialog.
void ChoreAddSelectionDialog::choose(Choice choice) {
    QWidget *window = parentWidget() ? parentWidget() : this;
    ProviderContainer &container = _container;
    // Closed first: the next dialog stands alone, and closing it returns to the page.
    reject();
    switch (choice) {
    case Choice::fromTemplate: showChoreTemplateSelectDialog(window, container); break;
    case Choice::addToday: showChoreFormDialog(window, container); break;
    case Choice::createSchedule: showChoreScheduleFormDialog(window, container); break;
    case Choice::manageSchedules: showChoreScheduleListDialog(window, container); break;
    case Choice::manageTemplates: showChorePresetManageDialog(window, container); break;
    }
}

// Builds one large clickable option. The texts come as functions, not strings, so they are looked
// up each time the text binding runs.
QWidget *ChoreAddSelectionDialog::optionCard(Choice choice, const QString &icon, AppColorSlot accent,
                                             std::function<QString()> title, std::function<QString()> description) {
    // Tested at the click and again when the queued call arrives, as the dialog may be destroyed
    // in between.
    QPointer<ChoreAddSelectionDialog> self(this);
    auto *card = new Clickable([self, choice] {
        // Queued: choosing closes this dialog, the card included.
        if (self) QMetaObject::invokeMethod(self, [self, choice] { if (self) self->choose(choice); }, Qt::QueuedConnection);
    }, this);
    card->setObjectName(u"choreAdd_"_s + choiceName(choice));
    card->setCursor(Qt::PointingHandCursor);
    card->setAttribute(Qt::WA_StyledBackground);
    // The style sheet below selects on this property, so its border and hover fill apply to the
    // card and not to the plain widgets inside it.
    card->setProperty("choreOption", true);
    // Makes Qt repaint the card when the pointer enters or leaves, which the :hover rule depends
    // on.
    card->setAttribute(Qt::WA_Hover);
    ThemeBinding::bind(card, [card] {
        // The card's ink: a faint wash of the text colour under the pointer, the border unchanged.
        const AppColors c = UiKit::colors();
        const QColor ink = blendColors(c.secondaryBackground(), c.label(), 0.06);
        card->setStyleSheet(u"QWidget[choreOption=\"true\"] { background: %1; border: 1px solid %2; border-radius: 12px; } "
                            "QWidget[choreOption=\"true\"]:hover { background: %3; }"_s
                                .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.separator()), UiKit::hex(ink)));
    });
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(14);
    auto *square = new QWidget(card);
    square->setFixedSize(48, 48);
    square->setAttribute(Qt::WA_StyledBackground);
    ThemeBinding::bind(square, [square, accent] {
        QColor tint = UiKit::colors().color(accent);
        tint.setAlphaF(0.1);
        // HexArgb keeps the alpha, which the default colour name would drop: 0.1 becomes the
        // leading "19" in #19rrggbb.
        square->setStyleSheet(u"background: %1; border-radius: 12px; border: none;"_s.arg(tint.name(QColor::HexArgb)));
    });
    auto *squareLayout = new QHBoxLayout(square);
    squareLayout->setContentsMargins(0, 0, 0, 0);
    squareLayout->addWidget(UiKit::icon(icon, 24, accent, square), 0, Qt::AlignCenter);
    row->addWidget(square);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    auto *titleLabel = UiKit::label(QString(), 15, QFont::Bold, AppColorSlot::label, card);
    auto *descLabel = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, card);
    descLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(descLabel);
    // The stretch gives the texts all spare width, which pushes the chevron to the right edge.
    row->addLayout(texts, 1);
    auto *chevron = UiKit::icon(u"chevron_right"_s, 20, AppColorSlot::secondaryLabel, card);
    row->addWidget(chevron);
    TextBinding::bind(card, [titleLabel, descLabel, title = std::move(title), description = std::move(description)] {
        titleLabel->setText(title());
        descLabel->setText(description());
    });
    return card;
}

} // namespace kivelo
