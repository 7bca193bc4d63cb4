#include "ui/widget/todo/todo_form_dialog.h"

#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "state/todo/add_todo_notifier.h"
#include "state/todo/todo_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/widget/todo/category_picker_dialog.h"
#include "ui/widget/todo/member_picker_dialog.h"
#include "widgets/progress_ring.h"
#include "ui/widget/todo/reorderable_column.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/date_picker.h"
#include "widgets/snack_bar.h"
#include "widgets/time_picker.h"
#include "foundation/core/app_clock.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

QString fieldStyle() {
    // The colours are written into the text as they are now, so the style has to be built again
    // after a change of theme; the bindings in buildBody() do that.
    const AppColors c = UiKit::colors();
    return QStringLiteral("QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                          "border-radius: 8px; padding: 8px; font-size: 14px; }")
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

QString boxStyle() {
    const AppColors c = UiKit::colors();
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                          "padding: 10px 12px; text-align: left; font-size: 14px; }")
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

// Fills a clickable row: leading mark, a small label over the value, a chevron at the end.
void fillRow(QPushButton *row, QWidget *leading, const QString &label, const QString &value, bool muted) {
    // Qt refuses a second layout on a widget, so the old one goes first. Deleting a layout leaves
    // its widgets alive, hence the loop over the direct children. `leading` must not be a child of
    // the row yet, or that loop would delete it too.
    delete row->layout();
    for (QWidget *child : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(12);
    leading->setParent(row);
    // The mark, the texts and the chevron let the mouse through, so that a press on them reaches
    // the button below.
    leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(leading);
    auto *column = new QVBoxLayout();
    column->setSpacing(2);
    auto *small = UiKit::label(label, 12, QFont::Normal, AppColorSlot::secondaryLabel, row);
    auto *text = UiKit::label(value, 14, QFont::Normal, muted ? AppColorSlot::tertiaryLabel : AppColorSlot::label, row);
    text->setObjectName(u"rowValue"_s);
    for (QLabel *l : {small, text}) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(small);
    column->addWidget(text);
    // The text column takes the spare width, which pushes the chevron to the far end.
    layout->addLayout(column, 1);
    QWidget *chevron = UiKit::icon(u"chevron_right"_s, 20, AppColorSlot::tertiaryLabel, row);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(chevron);
}

// Sets the label's text now and again after every change of the language.
QLabel *bindText(QLabel *label, std::function<QString()> text) {
    TextBinding::bind(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

// An empty icon name leaves the icon out. `stretch` fills the rest of the line; the sub-task
// heading turns it off so that its badge can follow directly after the text.
QWidget *sectionLabel(const QString &icon, std::function<QString()> text, QWidget *parent, bool stretch = true) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (!icon.isEmpty()) layout->addWidget(UiKit::icon(icon, 18, AppColorSlot::secondaryLabel, row));
    layout->addWidget(bindText(UiKit::label(QString(), 13, QFont::DemiBold, AppColorSlot::secondaryLabel, row),
                               std::move(text)));
    if (stretch) layout->addStretch();
    return row;
}

} // namespace

TodoFormDialog::TodoFormDialog(ProviderContainer &container, std::optional<Todo> todo,
                               std::optional<QString> initialCategoryId, QWidget *parent)
    : DialogFrame(520, parent), _ref(container, this), _todo(std::move(todo)),
      _initialCategoryId(std::move(initialCategoryId)) {
    setObjectName(u"todoFormDialog"_s);
    setCardMaximumHeight(700);
    TextBinding::bind(this, [this] { setWindowTitle(isEditing() ? t().todo().edit() : t().todo().add()); });
    // Escape or a click outside never throws away what was typed: then only Cancel or the close
    // button close the form.
    setUnsavedInputCheck([this] { return hasTypedInput(); });

    // Header and bottom bar sit outside the scroll area, so close, save and delete stay in view
    // however long the sub-task list gets.
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(UiKit::separator(this));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildBody());
    layout->addWidget(scroll, 1);
    _scroll = scroll;
    // Adding a sub-task makes the body taller and changes the scroll range. The flag set by
    // addSubTaskFromInput() picks out that change and is used up by it, so other changes of the
    // height, such as a removed row, do not move the view.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (!_revealSubTaskInput) return;
        _revealSubTaskInput = false;
        // After the rows have their places.
        QTimer::singleShot(0, this, [this] { _scroll->ensureWidgetVisible(_subTaskInput, 0, 24); });
    });
    layout->addWidget(UiKit::separator(this));
    layout->addWidget(buildBottomActions());

    // Rendering touches fields of both the body and the bottom bar, so these registrations must
    // stay below the build calls. The category and member lists affect one row each and redraw
    // just that one.
    _ref.watch(addTodoNotifierProvider, [this] { render(); });
    _ref.watch(todoCategoriesProvider, [this] { renderCategoryRow(); });
    _ref.watch(groupMembersForTodoProvider, [this] { renderAssigneeRow(); });
    // Texts and colours of the rows are set in render(): it runs again after a change of the
    // language or the theme; typed text lives in the fields and stays.
    TextBinding::bind(this, [this] { render(); });
    ThemeBinding::bind(this, [this] { render(); });
    if (!isEditing()) {
        _title->setFocus();
    }
    // Once the first frame is up, the form is initialised for this dialog.
    QTimer::singleShot(0, this, [this] { launch(initialise(this, _todo, _initialCategoryId), u"TodoFormDialog"_s); });
}

AddTodoNotifier &TodoFormDialog::form() const { return _ref.notifier(addTodoNotifierProvider); }

QWidget *TodoFormDialog::buildHeader() {
    auto *header = new QWidget(this);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 12, 12, 12);
    auto *title = bindText(UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, header),
                           [this] { return isEditing() ? t().todo().edit() : t().todo().add(); });
    title->setObjectName(u"todoFormHeading"_s);
    layout->addWidget(title);
    layout->addStretch();
    auto *close = UiKit::iconButton(u"close"_s, 20, AppColorSlot::secondaryLabel, header);
    close->setObjectName(u"todoFormClose"_s);
    // Closes as Cancel does: the dialog finishes as rejected and the caller of the show function
    // gets no value.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close);
    return header;
}

QWidget *TodoFormDialog::buildBody() {
    // Created without a parent because QScrollArea::setWidget() takes ownership of it.
    auto *body = new QWidget();
    body->setObjectName(u"todoFormBody"_s);
    // A style set on the body also reaches the fields inside it, so they need no binding of their
    // own. The background rule names the body's object name to keep it off the child widgets.
    ThemeBinding::bind(body, [body] {
        body->setStyleSheet(fieldStyle() +
                            u"#todoFormBody { background: %1; }"_s.arg(UiKit::hex(UiKit::colors().background())));
    });
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    // Title.
    layout->addWidget(sectionLabel(QString(), [] { return t().todo().todoTitle(); }, body));
    layout->addSpacing(6);
    _title = new QLineEdit(body);
    _title->setObjectName(u"todoTitleField"_s);
    TextBinding::bind(_title, [this] { _title->setPlaceholderText(t().todo().enterTodoTitle()); });
    // textEdited reports the user's typing but not setText(), so render() and initialise() can
    // fill the field without writing back to the notifier.
    connect(_title, &QLineEdit::textEdited, this, [this](const QString &text) { form().updateTitle(text); });
    layout->addWidget(_title);
    _titleError = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, body);
    _titleError->setObjectName(u"todoTitleError"_s);
    _titleError->hide();
    layout->addWidget(_titleError);
    layout->addSpacing(20);

    // Due date.
    auto *dueLine = new QHBoxLayout();
    dueLine->addWidget(sectionLabel(u"calendar_today"_s, [] { return t().todo().dueDate(); }, body), 1);
    _clearDate = UiKit::textButton(QString(), QString(), AppColorSlot::red, body);
    TextBinding::bind(_clearDate, [this] { _clearDate->setText(t().common().clear()); });
    _clearDate->setObjectName(u"todoClearDate"_s);
    // Removing the date also removes the time box and this button, as renderDueDate() shows both
    // only while a due date is set.
    connect(_clearDate, &QPushButton::clicked, this, [this] { form().updateDueDate(std::nullopt); });
    dueLine->addWidget(_clearDate);
    layout->addLayout(dueLine);
    layout->addSpacing(6);
    auto *boxes = new QHBoxLayout();
    boxes->setSpacing(8);
    _dateBox = new QPushButton(body);
    _dateBox->setObjectName(u"todoDateBox"_s);
    _timeBox = new QPushButton(body);
    _timeBox->setObjectName(u"todoTimeBox"_s);
    for (QPushButton *b : {_dateBox, _timeBox}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(18, 18));
    }
    connect(_dateBox, &QPushButton::clicked, this, [this] { launch(pickDate(this), u"TodoFormDialog"_s); });
    connect(_timeBox, &QPushButton::clicked, this, [this] { launch(pickTime(this), u"TodoFormDialog"_s); });
    boxes->addWidget(_dateBox, 2);
    boxes->addWidget(_timeBox, 1);
    layout->addLayout(boxes);
    layout->addSpacing(16);

    // Category and assignee.
    _categoryRow = new QPushButton(body);
    _categoryRow->setObjectName(u"todoCategoryRow"_s);
    _assigneeRow = new QPushButton(body);
    _assigneeRow->setObjectName(u"todoAssigneeRow"_s);
    for (QPushButton *b : {_categoryRow, _assigneeRow}) {
        ThemeBinding::bind(b, [b] { b->setStyleSheet(boxStyle()); });
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumHeight(56);
    }
    connect(_categoryRow, &QPushButton::clicked, this, [this] {
        // The callback is handed to another dialog and may outlive this form; the guarded pointer
        // turns a late call into no action. The current category is read from the state at the
        // click, so the picker marks the latest choice.
        QPointer<TodoFormDialog> self(this);
        launch(showCategoryPickerDialog(
                   this, _ref.container(),
                   [self](std::optional<QString> id) {
                       if (self) self->form().updateCategory(id);
                   },
                   form().state().categoryId()),
               u"TodoFormDialog"_s);
    });
    connect(_assigneeRow, &QPushButton::clicked, this, [this] {
        // The same guard as for the category. Both the flag for everyone and the member id are
        // passed on; the picker lets the flag win when it marks an entry.
        QPointer<TodoFormDialog> self(this);
        launch(showMemberPickerDialog(
                   this, _ref.container(), form().state().assignedToAll(),
                   [self](bool all) {
                       if (self) self->form().updateAssignedToAll(all);
                   },
                   [self](QString id) {
                       if (self) self->form().updateAssignee(id);
                   },
                   form().state().assigneeId()),
               u"TodoFormDialog"_s);
    });
    layout->addWidget(_categoryRow);
    layout->addSpacing(16);
    layout->addWidget(_assigneeRow);
    layout->addSpacing(20);

    // Memo.
    layout->addWidget(sectionLabel(u"notes"_s, [] { return t().todo().memo(); }, body));
    layout->addSpacing(6);
    _memo = new QPlainTextEdit(body);
    _memo->setObjectName(u"todoMemoField"_s);
    TextBinding::bind(_memo, [this] { _memo->setPlaceholderText(t().todo().enterMemo()); });
    // Room for three lines of text plus 24 for padding and frame; a longer memo scrolls inside the
    // field.
    _memo->setFixedHeight(QFontMetrics(_memo->font()).lineSpacing() * 3 + 24);
    // QPlainTextEdit has no signal for typing alone, and this one also fires when the code sets
    // the text. Until initialise() is done the text is therefore not passed on, and render()
    // blocks the signal while it fills the field.
    connect(_memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _memo->toPlainText();
        if (_initialised) {
            // An emptied memo is stored as no description, not as an empty text.
            form().updateDescription(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
        }
    });
    layout->addWidget(_memo);
    layout->addSpacing(20);

    // Sub-tasks.
    auto *heading = new QHBoxLayout();
    // No stretch here, so that the badge with the count stands right beside the heading.
    heading->addWidget(sectionLabel(u"checklist"_s, [] { return t().todo().subtask(); }, body, false));
    _subTaskBadge = UiKit::label(QString(), 12, QFont::Bold, AppColorSlot::primary, body);
    _subTaskBadge->setObjectName(u"todoSubTaskBadge"_s);
    ThemeBinding::bind(_subTaskBadge, [badge = _subTaskBadge] {
        QColor wash = UiKit::colors().primary();
        wash.setAlphaF(0.1);
        badge->setStyleSheet(u"background: %1; border-radius: 8px; padding: 2px 8px;"_s.arg(UiKit::hex(wash)));
    });
    heading->addWidget(_subTaskBadge);
    heading->addStretch();
    layout->addLayout(heading);
    layout->addSpacing(8);
    _subTaskList = new ReorderableColumn(8, body);
    _subTaskList->setObjectName(u"todoSubTaskList"_s);
    // The indices go on exactly as the column reports them, with the new index counting the moved
    // row: dragging the first of three sub-tasks to the end arrives as (0, 3). A notifier that
    // expected the final position would be one off for moves downwards.
    connect(_subTaskList, &ReorderableColumn::reordered, this,
            [this](int from, int to) { form().reorderSubTasks(from, to); });
    layout->addWidget(_subTaskList);
    layout->addSpacing(8);
    auto *inputLine = new QHBoxLayout();
    _subTaskInput = new QLineEdit(body);
    _subTaskInput->setObjectName(u"todoSubTaskInput"_s);
    TextBinding::bind(_subTaskInput, [this] { _subTaskInput->setPlaceholderText(t().todo().addSubtask()); });
    // Added with an empty icon; the binding below draws the real one in the theme's colour.
    QAction *plus = _subTaskInput->addAction(QIcon(), QLineEdit::LeadingPosition);
    ThemeBinding::bind(plus, [plus] {
        plus->setIcon(QIcon(MaterialIcon::pixmap(u"add"_s, 18, UiKit::colors().secondaryLabel(), 2.0)));
    });
    // Enter here adds the sub-task and does nothing else.
    connect(_subTaskInput, &QLineEdit::returnPressed, this, &TodoFormDialog::addSubTaskFromInput);
    inputLine->addWidget(_subTaskInput, 1);
    auto *add = UiKit::iconButton(u"add_circle"_s, 28, AppColorSlot::primary, body);
    add->setObjectName(u"todoSubTaskAdd"_s);
    connect(add, &QPushButton::clicked, this, &TodoFormDialog::addSubTaskFromInput);
    inputLine->addWidget(add);
    layout->addLayout(inputLine);
    layout->addStretch();
    return body;
}

QWidget *TodoFormDialog::buildBottomActions() {
    auto *bar = new QWidget(this);
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(20, 12, 20, 12);
    outer->setSpacing(6);
    _formError = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::red, bar);
    _formError->setObjectName(u"todoFormError"_s);
    _formError->setWordWrap(true);
    _formError->hide();
    outer->addWidget(_formError);
    auto *layout = new QHBoxLayout();
    if (isEditing()) {
        _delete = UiKit::textButton(u"delete"_s, QString(), AppColorSlot::red, bar);
        TextBinding::bind(_delete, [this] { _delete->setText(t().common().delete_()); });
        _delete->setObjectName(u"todoFormDelete"_s);
        connect(_delete, &QPushButton::clicked, this, [this] { launch(remove(this), u"TodoFormDialog"_s); });
        layout->addWidget(_delete);
    }
    layout->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, bar);
    TextBinding::bind(_cancel, [this] { _cancel->setText(t().common().cancel()); });
    _cancel->setObjectName(u"todoFormCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(_cancel);
    layout->addSpacing(12);
    _save = UiKit::filledButton(QString(), isEditing() ? t().common().save() : t().todo().create(), AppColorSlot::accent, bar);
    _save->setObjectName(u"todoFormSave"_s);
    _save->setMinimumWidth(96);
    // A child of the save button, centred by a layout of its own. render() finds it there by type
    // and shows it in place of the button's text while the form is loading.
    auto *ring = new ProgressRing(20, 2, Qt::white, _save);
    ring->setObjectName(u"todoFormSaving"_s);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"TodoFormDialog"_s); });
    layout->addWidget(_save);
    outer->addLayout(layout);
    return bar;
}

// Brings the widgets in line with the notifier's state. It can run at any time and as often as
// needed, because it overwrites what it shows instead of adding to it.
void TodoFormDialog::render() {
    const AddTodoState &s = form().state();
    // After an initialisation the fields take the state's texts; while typing they are equal.
    if (s.inputTitle() && *s.inputTitle() != _title->text()) {
        // Reached only when the texts differ: setText() moves the cursor to the end, which would
        // disturb someone typing in the middle of the title.
        _title->setText(*s.inputTitle());
    }
    if (s.inputDescription() && *s.inputDescription() != _memo->toPlainText()) {
        // Without the block, filling the memo would fire textChanged and write to the notifier
        // while its state is still being rendered.
        const QSignalBlocker block(_memo);
        _memo->setPlainText(*s.inputDescription());
    }
    renderDueDate();
    renderCategoryRow();
    renderAssigneeRow();
    renderSubTasks();
    const bool loading = s.isLoading();
    // Save, cancel and delete are locked while the form is loading, so a second click cannot start
    // another save. The save button's text is emptied to make room for the ring.
    _save->setEnabled(!loading);
    _save->setText(loading ? QString() : (isEditing() ? t().common().save() : t().todo().create()));
    _save->findChild<ProgressRing *>()->setVisible(loading);
    _cancel->setEnabled(!loading);
    if (_delete) _delete->setEnabled(!loading);
}

void TodoFormDialog::renderDueDate() {
    const AddTodoState &s = form().state();
    const AppColors c = UiKit::colors();
    // A time needs a date to belong to, so the time box appears together with the due date.
    _clearDate->setVisible(s.dueDate().has_value());
    _timeBox->setVisible(s.dueDate().has_value());
    const auto styleFor = [&](QPushButton *box, bool muted) {
        // The second rule has the same weight as the one in boxStyle() and comes later, so its
        // colour wins while border and padding stay.
        box->setStyleSheet(boxStyle() + u"QPushButton { color: %1; }"_s
                                            .arg(UiKit::hex(muted ? c.tertiaryLabel() : c.label())));
    };
    _dateBox->setIcon(QIcon(MaterialIcon::pixmap(u"calendar_today"_s, 18, c.secondaryLabel(), 2.0)));
    if (s.dueDate()) {
        _dateBox->setText(UiKit::formatDate(*s.dueDate(), u"yMMMEd"_s));
        styleFor(_dateBox, false);
    } else {
        _dateBox->setText(t().todo().selectDate());
        styleFor(_dateBox, true);
    }
    _timeBox->setIcon(QIcon(MaterialIcon::pixmap(u"schedule"_s, 18, c.secondaryLabel(), 2.0)));
    // A due date alone is not enough: its time part is shown only if includeTime() is set.
    // Otherwise the box keeps its muted prompt, and no time appears that nobody chose.
    if (s.dueDate() && s.includeTime()) {
        _timeBox->setText(UiKit::formatDate(*s.dueDate(), u"Hm"_s));
        styleFor(_timeBox, false);
    } else {
        _timeBox->setText(t().todo().time());
        styleFor(_timeBox, true);
    }
}

// Runs on a change of the form or of the category list, so it reads both afresh and fills the row
// again.
void TodoFormDialog::renderCategoryRow() {
    const auto &categories = _ref.read(todoCategoriesProvider);
    const auto categoryId = form().state().categoryId();
    const QColor secondary = UiKit::colors().secondaryLabel();
    QWidget *leading = nullptr;
    QString value;
    bool muted = false;
    // While the list is being reloaded the row shows the loading text and not the old name. A
    // failed load shows the error prefix.
    if (categories.hasValue() && !categories.isReloading()) {
        // The starting value also covers an id that is not in the list, for example a category
        // deleted meanwhile: the row then reads "No category" in the muted colour.
        value = t().todo().noCategory();
        muted = true;
        for (const TodoCategory &category : categories.value()) {
            if (categoryId && category.id() == *categoryId) {
                value = category.name();
                muted = false;
                if (const auto color = UiKit::categoryColor(category.color())) {
                    // Made without a parent, as fillRow() requires; it adopts the dot after
                    // clearing the row.
                    leading = UiKit::dot(*color, 20, nullptr);
                }
                break;
            }
        }
    } else if (categories.hasError() && !categories.isLoading()) {
        value = t().error().prefix();
    } else {
        value = t().common().loading();
    }
    // Covers the cases without a dot: no category, one without a colour, loading and error.
    if (!leading) leading = UiKit::icon(u"category"_s, 20, secondary);
    leading->setObjectName(u"todoCategoryLeading"_s);
    fillRow(_categoryRow, leading, t().common().category(), value, muted);
}

void TodoFormDialog::renderAssigneeRow() {
    const auto &members = _ref.read(groupMembersForTodoProvider);
    const AddTodoState &s = form().state();
    const AppColors c = UiKit::colors();
    QWidget *leading = nullptr;
    QString value;
    bool muted = false;
    // Tested before the member list, because "everyone" needs no name from it and can be shown
    // while the members are still loading.
    if (s.assignedToAll()) {
        value = t().common().everyone();
        auto *ring = new QLabel();
        ring->setFixedSize(20, 20);
        ring->setAlignment(Qt::AlignCenter);
        // A radius of half the 20 pixel side turns the label's border into a circle around the
        // icon.
        ring->setStyleSheet(u"border: 1.5px solid %1; border-radius: 10px;"_s.arg(UiKit::hex(c.secondaryLabel())));
        auto *inner = new QHBoxLayout(ring);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(UiKit::icon(u"groups"_s, 12, AppColorSlot::secondaryLabel, ring), 0, Qt::AlignCenter);
        leading = ring;
    } else if (members.hasValue() && !members.isReloading()) {
        // The prompt stands until a matching member with a name is found. An id missing from the
        // list or a member with an empty name leaves the muted prompt in place.
        value = t().todo().pleaseSelect();
        muted = true;
        for (const User &member : members.value()) {
            if (s.assigneeId() && member.id() == *s.assigneeId()) {
                if (member.name() && !member.name()->isEmpty()) {
                    value = *member.name();
                    muted = false;
                }
                break;
            }
        }
    } else if (members.hasError() && !members.isLoading()) {
        value = t().error().prefix();
    } else {
        value = t().common().loading();
    }
    if (!leading) leading = UiKit::icon(u"person_outline"_s, 20, AppColorSlot::secondaryLabel);
    fillRow(_assigneeRow, leading, t().common().assignee(), value, muted);
}

// Rebuilds the whole list from the state, so adding, ticking, removing and reordering need no
// update code of their own. The badge shows completed over total, such as 1/3 for one ticked row
// of three.
void TodoFormDialog::renderSubTasks() {
    const AppColors c = UiKit::colors();
    const QList<SubTaskInput> &rows = form().state().subTasks();
    int done = 0;
    for (const SubTaskInput &row : rows) done += row.isCompleted() ? 1 : 0;
    _subTaskBadge->setVisible(!rows.isEmpty());
    _subTaskBadge->setText(u"%1/%2"_s.arg(done).arg(rows.size()));
    // A rebuild often starts from a button inside one of these rows. It relies on clear()
    // postponing the deletion until that click has been handled.
    _subTaskList->clear();
    _subTaskList->setVisible(!rows.isEmpty());
    for (const SubTaskInput &row : rows) {
        auto *item = new QWidget();
        item->setObjectName(u"todoSubTaskRow_"_s + row.id());
        item->setAttribute(Qt::WA_StyledBackground);
        // The rule is bound to the row's own name, which holds the sub-task's id, so the
        // background does not spread to the labels and buttons inside.
        item->setStyleSheet(u"#%1 { background: %2; border-radius: 8px; }"_s
                                .arg(item->objectName(), UiKit::hex(c.secondaryBackground())));
        auto *layout = new QHBoxLayout(item);
        layout->setContentsMargins(8, 6, 8, 6);
        layout->setSpacing(8);
        QWidget *handle = UiKit::icon(u"drag_indicator"_s, 20, AppColorSlot::tertiaryLabel, item);
        handle->setObjectName(u"todoSubTaskHandle"_s);
        layout->addWidget(handle);
        auto *mark = UiKit::iconButton(row.isCompleted() ? u"check_circle"_s
                                                          : u"radio_button_unchecked"_s,
                                        22, row.isCompleted() ? AppColorSlot::green : AppColorSlot::tertiaryLabel, item);
        mark->setObjectName(u"todoSubTaskToggle"_s);
        // The buttons carry a copy of the id and not a position or a reference: the list they were
        // built from may have changed by the click.
        const QString id = row.id();
        connect(mark, &QPushButton::clicked, this, [this, id] { form().toggleSubTaskCompletion(id); });
        layout->addWidget(mark);
        auto *title = UiKit::label(row.title(), 14, QFont::Normal, row.isCompleted() ? AppColorSlot::tertiaryLabel : AppColorSlot::label,
                                    item);
        title->setObjectName(u"todoSubTaskTitle"_s);
        QFont font = title->font();
        font.setStrikeOut(row.isCompleted());
        title->setFont(font);
        layout->addWidget(title, 1);
        auto *remove = UiKit::iconButton(u"close"_s, 18, AppColorSlot::secondaryLabel, item);
        remove->setObjectName(u"todoSubTaskRemove"_s);
        connect(remove, &QPushButton::clicked, this, [this, id] { form().removeSubTask(id); });
        layout->addWidget(remove);
        // Added in the order of the state, so that an index reported by a drag is also the index
        // in the notifier's list.
        _subTaskList->addRow(item, handle);
    }
}

void TodoFormDialog::addSubTaskFromInput() {
    const QString text = _subTaskInput->text();
    // Blank input adds nothing and stays in the field; pressing Enter on it has no effect.
    if (text.trimmed().isEmpty()) {
        return;
    }
    // Set before the sub-task is added, because adding it can redraw the list and change the
    // scroll range; set later, the flag could miss that change.
    _revealSubTaskInput = true;
    form().addSubTask(text);
    _subTaskInput->clear();
}

void TodoFormDialog::showFormError(const QString &text) {
    _formError->setText(text);
    // An empty text hides the line, which is how save() and remove() take away the message of an
    // earlier attempt.
    _formError->setVisible(!text.isEmpty());
}

void TodoFormDialog::applyPickedDate(const QDate &date) {
    const AddTodoState &s = form().state();
    // Without a chosen time the date is stored by itself. With one, its hour and minute move to
    // the new day: Friday at 09:30 becomes Monday at 09:30 when Monday is picked.
    if (!s.dueDate() || !s.includeTime()) {
        form().updateDueDate(Timestamp::local(date.year(), date.month(), date.day()));
        return;
    }
    const QTime time = s.dueDate()->toDateTime().time();
    form().updateDueDate(Timestamp::local(date.year(), date.month(), date.day(), time.hour(), time.minute()));
}

void TodoFormDialog::applyPickedTime(const QTime &time) {
    const auto due = form().state().dueDate();
    // A time cannot be stored without a day, so nothing happens if there is no due date.
    if (!due) {
        return;
    }
    const QDate date = due->date();
    form().updateDueDate(Timestamp::local(date.year(), date.month(), date.day(), time.hour(), time.minute()));
    // Marks the time as chosen. Without this the box would go on showing its prompt, and the next
    // pick of a date would drop the time in applyPickedDate().
    form().updateIncludeTime();
}

QCoro::Task<void> TodoFormDialog::initialise(TodoFormDialog *self, std::optional<Todo> todo,
                                             std::optional<QString> initialCategoryId) {
    ObjectGuard guard(self);
    if (todo) {
        co_await self->form().initForEdit(*todo);
        // The dialog may have been closed and destroyed during the wait; `self` must not be
        // touched after that.
        if (!guard) co_return;
        self->_title->setText(todo->title());
        // Blocked until the end of this branch, so the stored description is not reported as an
        // edit.
        const QSignalBlocker block(self->_memo);
        self->_memo->setPlainText(todo->description().value_or(QString()));
    } else {
        self->_title->clear();
        self->_memo->clear();
        co_await self->form().initForCreate();
        if (!guard) co_return;
        if (initialCategoryId) {
            self->form().updateCategory(initialCategoryId);
        }
    }
    // From here on changes of the memo reach the notifier. render() then shows the prepared state,
    // including any category set just above.
    self->_initialised = true;
    self->render();
}

QCoro::Task<void> TodoFormDialog::save(TodoFormDialog *self) {
    ObjectGuard guard(self);
    // A title of nothing but spaces counts as missing: the message appears under the field and
    // nothing is sent.
    const QString title = self->_title->text().trimmed();
    if (title.isEmpty()) {
        self->_titleError->setText(t().todo().pleaseEnterTitle());
        self->_titleError->show();
        co_return;
    }
    self->_titleError->clear();
    self->_titleError->hide();
    self->showFormError(QString());
    // The state holds the title as typed, spaces included; this replaces it with the trimmed one
    // before it is stored, so "  Milk " is saved as "Milk".
    self->form().updateTitle(title);
    // Fixed before the wait, as it selects both the call and the wording of the message at the
    // end.
    const bool editing = self->isEditing();
    const bool ok = editing ? co_await self->form().updateTodo() : co_await self->form().createTodo();
    if (!guard) co_return;
    // The page reads the todos again whatever the outcome: a save that failed part-way may have
    // stored some of the edit (sub-tasks added or ticked), and a form opened again from the page
    // must start from that, or its next save would undo it.
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
    // Not all of it was stored: the dialog stays open with what was entered, and says nothing.
    if (!ok) co_return;
    // The message belongs on the page behind the form, so the parent is fetched, and the title
    // read, before accept() ends the dialog.
    QWidget *anchor = self->parentWidget();
    const QString fieldText = self->_title->text();
    self->accept();
    SnackBar::show(anchor, editing ? t().todo().updated(fieldText) : t().todo().created(fieldText),
                   UiKit::success());
}

QCoro::Task<void> TodoFormDialog::remove(TodoFormDialog *self) {
    ObjectGuard guard(self);
    const Todo todo = *self->_todo;
    const bool yes = co_await ConfirmDialog::ask(self, t().todo().deleteConfirm(),
                                                     t().todo().deleteConfirmMessage(todo.title()),
                                                     t().common().delete_());
    // The guard is checked first; if the form is gone, the answer no longer matters.
    if (!guard || !yes) co_return;
    self->showFormError(QString());
    // render() sets this button from the form's own loading state, and the deletion runs through
    // another notifier, so the button is locked by hand against a second click.
    self->_delete->setEnabled(false);
    const bool ok = co_await self->_ref.notifier(todoNotifierProvider).deleteTodo(todo.id());
    if (!guard) co_return;
    // The lists are read again after a failure as well, before the outcome is looked at, so the
    // page shows what is really stored.
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
    if (!ok) {
        // The todo is still there: say so instead of reporting it deleted.
        self->_delete->setEnabled(true);
        const auto &status = self->_ref.read(todoNotifierProvider);
        self->showFormError(t().error().deleteFailed(status.errorText()));
        co_return;
    }
    QWidget *anchor = self->parentWidget();
    self->accept();
    SnackBar::show(anchor, t().todo().deleted(todo.title()), UiKit::success());
}

QCoro::Task<void> TodoFormDialog::pickDate(TodoFormDialog *self) {
    const auto due = self->form().state().dueDate();
    // Opens at the current due date, or at today if none is set, and offers the days from 2000 to
    // the start of 2100.
    QPointer<DatePickerDialog> picker =
        new DatePickerDialog(due ? due->date() : AppClock::today(), QDate(2000, 1, 1), QDate(2100, 1, 1), self);
    ObjectGuard guard(self);
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    // The picker is a child of the form, and either may be gone after the wait; the choice is read
    // only if both still exist.
    if (!guard || !picker) co_return;
    const QDate chosen = picker->selectedDate();
    if (result == QDialog::Accepted) {
        self->applyPickedDate(chosen);
    }
}

QCoro::Task<void> TodoFormDialog::pickTime(TodoFormDialog *self) {
    const auto due = self->form().state().dueDate();
    // The time box is hidden without a due date, but the date can also disappear between a click
    // and this call.
    if (!due) co_return;
    QPointer<TimePickerDialog> picker = new TimePickerDialog(due->toDateTime().time(), self);
    ObjectGuard guard(self);
    picker->open();
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    if (!guard || !picker) co_return;
    const QTime chosen = picker->time();
    // Closing the picker in another way leaves the due date as it was.
    if (result == QDialog::Accepted) {
        self->applyPickedTime(chosen);
    }
}

bool TodoFormDialog::hasTypedInput() const {
    const QString title = _todo ? _todo->title() : QString();
    const QString memo = _todo ? _todo->description().value_or(QString()) : QString();
    return _title->text() != title || _memo->toPlainText() != memo || !_subTaskInput->text().trimmed().isEmpty();
}

namespace {

// Shared by both show functions. The result is either true or no value, never false: saving and
// deleting both accept the dialog, while closing it in another way gives none.
QCoro::Task<std::optional<bool>> runDialog(QPointer<TodoFormDialog> dialog) {
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    co_return result == QDialog::Accepted ? std::optional<bool>(true) : std::nullopt;
}

} // namespace

QCoro::Task<std::optional<bool>> showAddTodoDialog(QWidget *parent, ProviderContainer &container,
                                                   std::optional<QString> categoryId) {
    // The category goes through the constructor to initialise(), which sets it once the new form
    // is prepared.
    return runDialog(new TodoFormDialog(container, std::nullopt, std::move(categoryId), parent));
}

QCoro::Task<std::optional<bool>> showEditTodoDialog(QWidget *parent, ProviderContainer &container, Todo todo) {
    return runDialog(new TodoFormDialog(container, std::move(todo), std::nullopt, parent));
}

} // namespace kivelo
