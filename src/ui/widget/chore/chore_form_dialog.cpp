/*
 * Builds the dialog for adding a chore, along with the frame, fields and parsing helpers it is
 * made of. ChoreFormFrame lays out the header, scrolling body and footer and runs the common save
 * steps; ChoreFormDialog fills the body with rows and turns them into a NewChore. Categories and
 * members arrive as async values from watched providers, and their fields redraw whenever these or
 * their own choice change. A save goes from submit() to the coroutine save(), which calls
 * beginSave(), awaits the notifier and ends in finishSave(). Rows must be filled before
 * finishForm(), because it records the starting title and sizes the body.
 */
#include "ui/widget/chore/chore_form_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/ui_kit.h"
#include "widgets/date_picker.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_ring.h"
#include "widgets/snack_bar.h"
#include "widgets/time_picker.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace ChoreFormKit {

// Reads a hex colour with or without '#', giving nothing for missing or empty text or for any
// other character. Only the first '#' is dropped, so a second one fails the digit check below.
std::optional<QColor> parseColor(const std::optional<QString> &text) {
    if (!text || text->isEmpty()) return std::nullopt;
    QString digits = *text;
    const qsizetype hash = digits.indexOf(u'#');
    if (hash >= 0) digits.remove(hash, 1);
    // Only hexadecimal digits: the number reader would also take blanks and a sign.
    for (const QChar c : digits) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return std::nullopt;
    }
    bool ok = false;
    // The FF prefix makes six-digit colours opaque, and the mask drops it again when the text
    // brings its own alpha. "4CAF50" becomes FF4CAF50, alpha 255; "804CAF50" becomes FF804CAF50,
    // is cut to 804CAF50 and so gets alpha 128.
    const quint64 value = (u"FF"_s + digits).toULongLong(&ok, 16);
    // With the characters already checked, this catches a number too long for 64 bits.
    if (!ok) return std::nullopt;
    const auto bits = quint32(value & 0xFFFFFFFFu);
    return QColor(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF), int(bits >> 24));
}

// Missing and unreadable colours both become mid grey, so a category always has a visible dot to
// draw.
QColor dotColor(const std::optional<QString> &text) { return parseColor(text).value_or(QColor(0x9E, 0x9E, 0x9E)); }

// Surrounding blanks are allowed, but the rest must be one decimal integer that fits an int: " 12
// " gives 12, while "", "1.5" and "12a" give nothing. "-5" is read as -5, so any lower limit is
// the caller's to apply.
std::optional<int> readWholeNumber(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

// Pads the hour to two digits, unlike shortTime(): hour 7 without a minute gives "07:00" here and
// "7:00" there. Without an hour the text is empty, whatever the minute.
QString clockText(std::optional<int> hour, std::optional<int> minute) {
    if (!hour) return {};
    return u"%1:%2"_s.arg(*hour, 2, 10, QLatin1Char('0')).arg(minute.value_or(0), 2, 10, QLatin1Char('0'));
}

QString shortTime(std::optional<int> hour, std::optional<int> minute) {
    if (!hour) return {};
    return u"%1:%2"_s.arg(*hour).arg(minute.value_or(0), 2, 10, QLatin1Char('0'));
}

// Works on its own copy and returns it. With a sorted list the result stays sorted: [1, 3] toggled
// with 2 gives [1, 2, 3], and toggled with 3 gives [1]. Removal takes out every duplicate of the
// value.
QList<int> toggled(QList<int> values, int value) {
    if (values.contains(value)) {
        values.removeAll(value);
        return values;
    }
    values.append(value);
    std::sort(values.begin(), values.end());
    return values;
}

// Days count from 1 for Monday to 7 for Sunday, as QDate::dayOfWeek() does; any other number gives
// an empty string.
QString shortWeekday(int day) {
    const auto names = t().chore().dayShort();
    switch (day) {
    case 1: return names.mon();
    case 2: return names.tue();
    case 3: return names.wed();
    case 4: return names.thu();
    case 5: return names.fri();
    case 6: return names.sat();
    case 7: return names.sun();
    default: return {};
    }
}

} // namespace ChoreFormKit

namespace {

// Set on the body widget, whose style sheet also reaches its descendants, so input fields added to
// the form need no styling of their own.
QString fieldStyle() {
    const AppColors c = UiKit::colors();
    return u"QLineEdit, QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
           "padding: 8px; font-size: 14px; }"_s
        .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()), UiKit::hex(c.separator()));
}

// The circle is inset by half a pixel on each side so that its smoothed edge is not cut off: at
// size 12 it spans 0.5 to 11.5.
QPixmap dotPixmap(const QColor &color, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    return pixmap;
}

// Qt takes a single '&' in button and menu texts as the mark of a shortcut letter and hides it;
// doubled, it is shown as one. Needed for names that users enter.
QString escapeMnemonic(QString text) { return text.replace(u'&', u"&&"_s); }

} // namespace

// --- frame

ChoreFormFrame::ChoreFormFrame(ProviderContainer &container, int width, int maxHeight, QWidget *parent)
    : DialogFrame(width, parent, 16), _ref(container, this), _maxHeight(maxHeight) {
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    setCardMaximumHeight(maxHeight);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(24, 16, 12, 12);
    _title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    _title->setObjectName(u"choreFormTitle"_s);
    header->addWidget(_title, 1);
    _close = DialogFrame::closeButton(this, [this] { reject(); });
    header->addWidget(_close);
    outer->addLayout(header);
    _headerLine = UiKit::separator(this);
    outer->addWidget(_headerLine);

    _scroll = UiKit::transparentScroll(this);
    _scroll->setObjectName(u"choreFormScroll"_s);
    _bodyWidget = new QWidget(_scroll);
    _body = new QVBoxLayout(_bodyWidget);
    _body->setContentsMargins(24, 16, 24, 16);
    _body->setSpacing(16);
    _scroll->setWidget(_bodyWidget);
    // The scroll area is the only stretching item in the card, so spare height goes to the rows
    // while header and footer keep theirs.
    outer->addWidget(_scroll, 1);
    ThemeBinding::bind(_bodyWidget, [this] { _bodyWidget->setStyleSheet(fieldStyle()); });

    _footerLine = UiKit::separator(this);
    outer->addWidget(_footerLine);
    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(16, 12, 16, 16);
    footer->addStretch();
    _cancel = UiKit::textButton(QString(), QString(), AppColorSlot::secondaryLabel, this);
    _cancel->setObjectName(u"choreFormCancel"_s);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(_cancel);
    footer->addSpacing(8);
    _submit = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _submit->setObjectName(u"choreFormSubmit"_s);
    _submit->setMinimumWidth(96);
    // The ring sits inside the submit button, centred by the button's own layout. setSaving()
    // finds it as the button's child, so it must stay there.
    auto *ring = new ProgressRing(20, 2, Qt::white, _submit);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_submit);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_submit, &QPushButton::clicked, this, [this] { submit(); });
    footer->addWidget(_submit);
    outer->addLayout(footer);
}

// Hiding the lines changes how much height the card needs around the rows, so the body has to be
// measured again.
void ChoreFormFrame::useAlertLook() {
    _close->hide();
    _headerLine->hide();
    _footerLine->hide();
    fitBody();
}

void ChoreFormFrame::setTexts(std::function<QString()> title, std::function<QString()> submit) {
    // Stored before binding, because the bound callback calls it, and setSaving() needs it later
    // to bring the button's text back.
    _submitText = std::move(submit);
    TextBinding::bind(this, [this, title = std::move(title)] {
        _title->setText(title());
        setWindowTitle(_title->text());
        _cancel->setText(t().common().cancel());
        // During a save the button shows only the ring, so a language change must not write text
        // over it; setSaving(false) then fetches the text in the language of that moment.
        if (!_saving) _submit->setText(_submitText());
    });
}

// Disabling the button keeps a second click from submitting again, and clearing its text makes
// room for the ring. Needs setTexts() to have run, since _submitText is called when saving ends.
void ChoreFormFrame::setSaving(bool saving) {
    _saving = saving;
    _submit->setEnabled(!saving);
    _submit->setText(saving ? QString() : _submitText());
    _submit->findChild<ProgressRing *>()->setVisible(saving);
}

// Call this again whenever rows appear, vanish or change height, as the minimum height set here
// does not follow them by itself.
void ChoreFormFrame::fitBody() {
    _bodyWidget->adjustSize();
    // The rows take the height the card has for them, at most its maximum and never past the
    // window, and scroll only beyond that: a fixed 520 made the form scroll in a card with room to
    // spare. The few pixels over the rows' height keep a scroll bar from showing for nothing.
    int card = _maxHeight;
    // The parent's height limits the card only while the dialog is embedded in it; as a window of
    // its own it has just _maxHeight.
    if (QWidget *window = parentWidget(); window != nullptr && !isWindow())
        card = std::min(card, window->height() - 2 * kWindowMargin);
    // What the card needs besides the rows: its whole height hint less the scroll area's share.
    // That share includes the minimum height left by an earlier call, which would otherwise be
    // counted as header and footer.
    const int chrome =
        cardLayout()->sizeHint().height() - _scroll->sizeHint().expandedTo(_scroll->minimumSize()).height();
    // With 700 for the card and 130 around the rows, 570 is left: rows of 400 get 404 and do not
    // scroll, rows of 800 get 570 and do. In a very low window the difference can turn negative,
    // and the clamp then gives 0.
    _scroll->setMinimumHeight(std::clamp(card - chrome, 0, _bodyWidget->sizeHint().height() + 4));
}

void ChoreFormFrame::showFailure(const QString &errorText) {
    SnackBar::show(this, t().error().generic(errorText), UiKit::error());
}

QLabel *ChoreFormFrame::caption(std::function<QString()> text, QWidget *parent, bool bold) {
    // Field labels are in the secondary text colour, as are the rows' icons.
    auto *label = UiKit::label(QString(), 14, bold ? QFont::Bold : QFont::Normal, AppColorSlot::secondaryLabel, parent);
    TextBinding::bind(label, [label, text = std::move(text)] { label->setText(text()); });
    return label;
}

// Creates the points field and its error label and hands both back through the reference
// parameters. The category field must already exist, because its signal is connected here.
void ChoreFormFrame::addPointsRow(QVBoxLayout *layout, ChoreCategoryField *category, int initial, QLineEdit *&points,
                                  QLabel *&error) {
    QWidget *host = layout->parentWidget();
    QWidget *field = chorePointsField(points, host);
    points->setText(QString::number(initial));
    layout->addWidget(labelledRow(u"star"_s, [] { return t().chore().points(); }, field));
    error = errorLabel(host);
    error->setObjectName(u"chorePointsError"_s);
    layout->addWidget(error, 0, Qt::AlignTrailing);
    // The lambda needs the pointer itself, since `points` is a reference to the caller's variable.
    // The field is also the connection's context, so the connection ends with it.
    QLineEdit *target = points;
    connect(category, &ChoreCategoryField::picked, target, [target](std::optional<int> defaultPoints) {
        // Picking a category overwrites the number entered so far with that category's default;
        // picking "no category" carries no default and leaves the number alone.
        if (defaultPoints) target->setText(QString::number(*defaultPoints));
    });
}

// The row is made a child of the body but not placed: the caller adds it to a layout. A trailing
// widget is taken over by the row, and null gives a bare caption, as used above the assignees.
QWidget *ChoreFormFrame::labelledRow(const QString &icon, std::function<QString()> text, QWidget *trailing) {
    auto *row = new QWidget(_bodyWidget);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(UiKit::icon(icon, 20, AppColorSlot::secondaryLabel, row));
    layout->addWidget(caption(std::move(text), row, false));
    layout->addStretch();
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

QLabel *ChoreFormFrame::errorLabel(QWidget *parent) {
    auto *label = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, parent);
    label->setWordWrap(true);
    label->hide();
    return label;
}

// One call both shows and clears an error: empty text hides the label, so it takes no space in the
// form.
void ChoreFormFrame::setError(QLabel *label, const QString &text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Returns the field and hands its hidden error label back through `error`. The badge, if there is
// one, stands right after the caption.
QLineEdit *ChoreFormFrame::addTitleRow(QVBoxLayout *layout, const QString &initial, QLabel *&error, QWidget *badge) {
    QWidget *host = layout->parentWidget();
    auto *titleBox = new QVBoxLayout();
    titleBox->setSpacing(6);
    if (badge) {
        auto *titleCaption = new QHBoxLayout();
        titleCaption->addWidget(caption([] { return t().chore().choreName(); }, host));
        titleCaption->addWidget(badge);
        titleCaption->addStretch();
        titleBox->addLayout(titleCaption);
    } else {
        titleBox->addWidget(caption([] { return t().chore().choreName(); }, host));
    }
    auto *field = new QLineEdit(initial, host);
    field->setObjectName(u"choreTitleField"_s);
    titleBox->addWidget(field);
    error = errorLabel(host);
    titleBox->addWidget(error);
    layout->addLayout(titleBox);
    return field;
}

QPlainTextEdit *ChoreFormFrame::addMemoRow(QVBoxLayout *layout, const QString &initial) {
    QWidget *host = layout->parentWidget();
    auto *memoBox = new QVBoxLayout();
    memoBox->setSpacing(6);
    memoBox->addWidget(caption([] { return t().common().memo(); }, host));
    auto *memo = new QPlainTextEdit(initial, host);
    memo->setObjectName(u"choreMemoField"_s);
    // Otherwise Tab would insert a tab character and keyboard users could not move on from the
    // memo.
    memo->setTabChangesFocus(true);
    // Three lines of text plus 30 pixels around them: a line spacing of 17 gives 81.
    memo->setFixedHeight(QFontMetrics(memo->font()).lineSpacing() * 3 + 30);
    memoBox->addWidget(memo);
    layout->addLayout(memoBox);
    return memo;
}

// The last step of building a form. It connects the category list, remembers the title as the
// unchanged state, measures the body and puts the cursor in the title. `memo` may be null here.
void ChoreFormFrame::finishForm(QLineEdit *title, QPlainTextEdit *memo, ChoreCategoryField *category) {
    TextBinding::bind(title, [title, memo] {
        title->setPlaceholderText(t().chore().choreNameHint());
        if (memo) memo->setPlaceholderText(t().chore().memoHint());
    });
    // watch() gives the present value for the first fill, and the callback reads the provider
    // again on each later change.
    category->setCategories(_ref.watch(choreCategoriesProvider, [this, category] {
        category->setCategories(_ref.read(choreCategoriesProvider));
    }));
    const QString initialTitle = title->text();
    // Only a title that differs from the one at this point, or a save under way, counts as unsaved
    // input. A title filled in from a preset is therefore unchanged until it is edited, and typing
    // it back makes it unchanged again.
    setUnsavedInputCheck([this, title, initialTitle] { return isSaving() || title->text() != initialTitle; });
    fitBody();
    title->setFocus();
}

// A title of nothing but blanks counts as empty. Success clears the message of an earlier attempt
// and returns the trimmed text.
std::optional<QString> ChoreFormFrame::requiredTitle(QLineEdit *field, QLabel *error) {
    const QString title = field->text().trimmed();
    if (title.isEmpty()) {
        setError(error, t().validation().enterTitle());
        return std::nullopt;
    }
    setError(error, QString());
    return title;
}

// Returns the cleaned input and switches to saving, or nothing if the title is missing. The check
// comes first so that a refused form stays usable. After a result, finishSave() must follow, or
// the button stays disabled. `memo` must not be null here.
std::optional<ChoreFormFrame::Entered> ChoreFormFrame::beginSave(QLineEdit *title, QLabel *error, QLineEdit *points,
                                                                   QPlainTextEdit *memo) {
    const std::optional<QString> checked = requiredTitle(title, error);
    if (!checked) return std::nullopt;
    Entered entered;
    entered.title = *checked;
    // Points never hold up a save: empty or unreadable text counts as 10.
    entered.points = chorePointsToSave(points->text(), 10);
    const QString memoText = memo->toPlainText().trimmed();
    if (!memoText.isEmpty()) entered.memo = memoText;
    setSaving(true);
    return entered;
}

// A failure keeps the dialog open with everything entered, ready for another try. On success
// `saved` runs before the dialog is accepted.
void ChoreFormFrame::finishSave(bool ok, const QString &errorText, const std::function<void()> &saved) {
    if (!ok) {
        setSaving(false);
        showFailure(errorText);
        return;
    }
    if (saved) saved();
    setSaving(false);
    accept();
}

// --- category field

ChoreCategoryField::ChoreCategoryField(QWidget *parent) : QWidget(parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _ring = new ProgressRing(20, 2, AppColorSlot::accent, this);
    _failed = UiKit::label(QString(), 13, QFont::Normal, AppColorSlot::red, this);
    _button = new QPushButton(this);
    _button->setObjectName(u"choreCategoryButton"_s);
    _button->setCursor(Qt::PointingHandCursor);
    _button->setIconSize(QSize(12, 12));
    _menu = new QMenu(this);
    _menu->setObjectName(u"choreCategoryMenu"_s);
    // Styles the button and the menu together, so both must exist before the binding is made.
    ThemeBinding::bind(_button, [this] {
        const AppColors c = UiKit::colors();
        _button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                               "padding: 8px 12px; font-size: 14px; text-align: left; }"_s
                                   .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label())));
        _menu->setStyleSheet(u"QMenu { background: %1; color: %2; border: 1px solid %3; } "
                             "QMenu::item { min-height: 48px; padding: 0 24px 0 12px; } "
                             "QMenu::item:selected { background: %4; }"_s
                                 .arg(UiKit::hex(c.background()), UiKit::hex(c.label()), UiKit::hex(c.separator()),
                                      UiKit::hex(c.secondaryBackground())));
    });
    connect(_button, &QPushButton::clicked, this, [this] {
        // The menu is built at each opening, so it shows the current categories and language
        // without having to follow their changes.
        fillMenu();
        _menu->popup(_button->mapToGlobal(QPoint(0, _button->height())));
    });
    layout->addWidget(_ring);
    layout->addWidget(_failed);
    layout->addWidget(_button);
    TextBinding::bind(this, [this] { render(); });
}

// The chosen id is left as it is and looked up again by render(), so a choice made before the list
// has loaded appears once the list arrives.
void ChoreCategoryField::setCategories(const AsyncValue<QList<ChoreCategory>> &categories) {
    _categories = categories;
    render();
}

// Emits no signal, unlike pick(): a preset's category can be set without its default replacing the
// preset's points.
void ChoreCategoryField::setChosenId(std::optional<QString> id) {
    _chosen = std::move(id);
    render();
}

// The user's choice. Without an id the choice is cleared and reported without points. An id is
// accepted only if the current list has it; with no list or an unknown id nothing changes and
// nothing is emitted.
void ChoreCategoryField::pick(const std::optional<QString> &id) {
    if (!id) {
        _chosen.reset();
        render();
        emit picked(std::nullopt);
        return;
    }
    const QList<ChoreCategory> *list = _categories.valueOrNull();
    if (!list) return;
    for (const ChoreCategory &category : *list) {
        if (category.id() == *id) {
            _chosen = category.id();
            render();
            emit picked(category.defaultPoints());
            return;
        }
    }
}

void ChoreCategoryField::render() {
    const QList<ChoreCategory> *list = _categories.valueOrNull();
    // Exactly one of ring, error text and button is visible. A list that is present wins even if
    // there is an error as well, so the user can go on choosing.
    const bool loading = !list && !_categories.hasError();
    _ring->setVisible(loading);
    _failed->setVisible(!list && _categories.hasError());
    _failed->setText(t().error().loadFailed());
    _button->setVisible(list != nullptr);
    if (!list) return;
    const ChoreCategory *chosen = nullptr;
    if (_chosen) {
        for (const ChoreCategory &category : *list) {
            if (category.id() == *_chosen) {
                chosen = &category;
                break;
            }
        }
    }
    // The arrow after the name: a drop-down caret drawn by the icon font, kept at the trailing end.
    if (chosen) {
        _button->setIcon(QIcon(dotPixmap(ChoreFormKit::dotColor(chosen->color()), 12)));
        _button->setText(escapeMnemonic(chosen->localizedName()) + u"  ▾"_s);
    } else {
        _button->setIcon(QIcon());
        _button->setText(escapeMnemonic(t().chore().selectCategory()) + u"  ▾"_s);
    }
}

void ChoreCategoryField::fillMenu() {
    // Clearing deletes the entries the menu owns, and their connections go with them, so openings
    // do not add up.
    _menu->clear();
    QAction *none = _menu->addAction(escapeMnemonic(t().chore().noCategory()));
    connect(none, &QAction::triggered, this, [this] { pick(std::nullopt); });
    const QList<ChoreCategory> *list = _categories.valueOrNull();
    if (!list) return;
    for (const ChoreCategory &category : *list) {
        // The text after the tab stands at the entry's trailing end.
        QAction *entry = _menu->addAction(QIcon(dotPixmap(ChoreFormKit::dotColor(category.color()), 12)),
                                          escapeMnemonic(category.localizedName()) + u'\t' +
                                              QString::number(category.defaultPoints()) + u"pt"_s);
        // Copied because the list may be replaced while the menu is open; a reference to its
        // element would then dangle.
        const QString id = category.id();
        connect(entry, &QAction::triggered, this, [this, id] { pick(id); });
    }
}

// --- time field

ChoreTimeField::ChoreTimeField(std::function<QString()> noneText, QWidget *parent)
    : QWidget(parent), _noneText(std::move(noneText)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    _button = UiKit::textButton(QString(), QString(), AppColorSlot::accent, this);
    _button->setObjectName(u"choreTimeButton"_s);
    connect(_button, &QPushButton::clicked, this, &ChoreTimeField::openPicker);
    _clear = UiKit::iconButton(u"close"_s, 16, AppColorSlot::secondaryLabel, this);
    _clear->setObjectName(u"choreTimeClear"_s);
    connect(_clear, &QPushButton::clicked, this, [this] { setTime(std::nullopt, std::nullopt); });
    layout->addWidget(_button);
    layout->addWidget(_clear);
    TextBinding::bind(this, [this] { render(); });
}

void ChoreTimeField::setTime(std::optional<int> hour, std::optional<int> minute) {
    _hour = hour;
    // A minute without an hour means nothing, so it is dropped; an hour without a minute is kept
    // and shown as the full hour.
    _minute = hour ? minute : std::nullopt;
    render();
}

// Opens at the time already set, or at 9:00 if there is none.
QTime ChoreTimeField::pickerStart() const { return _hour ? QTime(*_hour, _minute.value_or(0)) : QTime(9, 0); }

void ChoreTimeField::openPicker() {
    // The picker belongs to the window and open() returns at once, so this field may be gone
    // before a time is accepted.
    QPointer<ChoreTimeField> self(this);
    auto *picker = new TimePickerDialog(pickerStart(), window());
    connect(picker, &QDialog::accepted, this, [self, picker] {
        if (!self) return;
        const QTime time = picker->time();
        self->setTime(time.hour(), time.minute());
    });
    picker->open();
}

void ChoreTimeField::render() {
    _button->setText(_hour ? ChoreFormKit::clockText(_hour, _minute) : _noneText());
    _clear->setVisible(_hour.has_value());
}

// --- member chips

ChoreMemberChips::ChoreMemberChips(QWidget *parent) : QWidget(parent) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    TextBinding::bind(this, [this] { render(); });
}

void ChoreMemberChips::setMembers(const AsyncValue<QList<User>> &members) {
    _members = members;
    render();
}

// Replaces the choice without emitting toggledMember(); only toggle() reports.
void ChoreMemberChips::setChosen(QStringList ids) {
    _chosen = std::move(ids);
    render();
}

// New members go to the end, so the ids keep the order of choosing. The signal comes after the
// redraw, when its receivers already find the new state.
void ChoreMemberChips::toggle(const QString &memberId) {
    if (_chosen.contains(memberId)) {
        _chosen.removeAll(memberId);
    } else {
        _chosen.append(memberId);
    }
    render();
    emit toggledMember();
}

// These pointers last only until the next render(), which deletes all chips.
QList<QPushButton *> ChoreMemberChips::chips() const {
    return _content ? _content->findChildren<QPushButton *>() : QList<QPushButton *>{};
}

void ChoreMemberChips::render() {
    // The content is rebuilt from scratch for every change of members, choice or language.
    // Deleting the old widget also takes it out of the layout.
    delete _content;
    _content = new QWidget(this);
    _layout->addWidget(_content);
    const QList<User> *list = _members.valueOrNull();
    if (!list) {
        auto *row = new QHBoxLayout(_content);
        row->setContentsMargins(0, 0, 0, 0);
        if (_members.hasError()) {
            row->addWidget(UiKit::label(t().error().loadFailed(), 13, QFont::Normal, AppColorSlot::red, _content));
        } else {
            row->addWidget(new ProgressRing(20, 2, AppColorSlot::accent, _content));
        }
        row->addStretch();
        return;
    }
    auto *flow = new FlowLayout(8, 8, _content);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const User &member : *list) {
        auto *chip = new QPushButton(escapeMnemonic(member.name().value_or(QString())), _content);
        chip->setObjectName(u"choreMemberChip_"_s + member.id());
        chip->setCheckable(true);
        // The state comes from _chosen alone, so a chip's own checked state does not outlast the
        // rebuild.
        chip->setChecked(_chosen.contains(member.id()));
        chip->setCursor(Qt::PointingHandCursor);
        // Room for the name in bold, as a chosen chip shows it: the width measured unbold cut it.
        QFont bold = chip->font();
        bold.setPixelSize(13);
        bold.setBold(true);
        // Adds the style's padding of 14 and border of 1 on both sides, and 4 to spare: a name 50
        // wide gives 84. Change it together with the padding, border or font size in the style
        // below.
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chip->text()) + 2 * 14 + 2 + 4);
        ThemeBinding::bind(chip, [chip] {
            const AppColors c = UiKit::colors();
            QColor tint = c.accent();
            tint.setAlphaF(0.15);
            chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 16px; "
                                "padding: 6px 14px; font-size: 13px; } QPushButton:checked { background: %4; "
                                "color: %5; border-color: %5; font-weight: bold; }"_s
                                    .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                         UiKit::hex(c.separator()), UiKit::hex(tint), UiKit::hex(c.accent())));
        });
        const QString id = member.id();
        // Queued: the chips are rebuilt by the toggle.
        connect(chip, &QPushButton::clicked, this, [this, id] { toggle(id); }, Qt::QueuedConnection);
        flow->addWidget(chip);
    }
}

// --- points

QWidget *chorePointsField(QLineEdit *&field, QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    field = new QLineEdit(box);
    field->setObjectName(u"chorePointsField"_s);
    field->setFixedWidth(100);
    field->setAlignment(Qt::AlignCenter);
    // Only a hint for on-screen keyboards: other text can still be typed or pasted, which is why
    // the saving side parses with a fallback.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(field);
    auto *unit = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, box);
    TextBinding::bind(unit, [unit] { unit->setText(t().chore().point().unit()); });
    layout->addWidget(unit);
    return box;
}

int chorePointsToSave(const QString &text, int fallback) {
    return ChoreFormKit::readWholeNumber(text).value_or(fallback);
}

// Unreadable text takes the fallback, but a negative result is refused: "abc" with a fallback of
// 100 gives 100, "0" gives 0 and "-5" gives nothing.
std::optional<int> rewardCostToSave(const QString &text, int fallback) {
    const int points = ChoreFormKit::readWholeNumber(text).value_or(fallback);
    if (points < 0) return std::nullopt;
    return points;
}

// --- the chore form

ChoreFormDialog::ChoreFormDialog(ProviderContainer &container, std::optional<ChorePreset> preset, QWidget *parent)
    : ChoreFormFrame(container, 520, 700, parent), _date(AppClock::now()) {
    setObjectName(u"choreFormDialog"_s);
    setTexts([] { return t().chore().addChore(); }, [] { return t().common().create(); });
    QVBoxLayout *layout = body();
    QWidget *host = layout->parentWidget();

    // Title.
    _titleField = addTitleRow(layout, preset ? preset->title() : QString(), _titleError);

    // Date.
    _dateButton = UiKit::textButton(QString(), QString(), AppColorSlot::accent, host);
    _dateButton->setObjectName(u"choreDateButton"_s);
    connect(_dateButton, &QPushButton::clicked, this, &ChoreFormDialog::openDatePicker);
    layout->addWidget(labelledRow(u"calendar_today"_s, [] { return t().common().date(); }, _dateButton));
    // Writes the starting date on the button, which has to exist by now.
    setDate(_date);

    // Time.
    _time = new ChoreTimeField([] { return t().chore().noTime(); }, host);
    if (preset) _time->setTime(preset->defaultHour(), preset->defaultMinute());
    layout->addWidget(labelledRow(u"schedule"_s, [] { return t().chore().time(); }, _time));

    // Category.
    _category = new ChoreCategoryField(host);
    if (preset) _category->setChosenId(preset->categoryId());
    layout->addWidget(labelledRow(u"category"_s, [] { return t().common().category(); }, _category));

    // Points.
    addPointsRow(layout, _category, preset ? preset->points() : 10, _points, _pointsError);

    // Assignees.
    auto *assignees = new QVBoxLayout();
    assignees->setSpacing(8);
    assignees->addWidget(labelledRow(u"person"_s, [] { return t().common().assignee(); }, nullptr));
    _everyone = new QCheckBox(host);
    _everyone->setObjectName(u"choreEveryone"_s);
    TextBinding::bind(_everyone, [this] { _everyone->setText(t().common().everyone()); });
    assignees->addWidget(_everyone);
    _chips = new ChoreMemberChips(host);
    assignees->addWidget(_chips);
    layout->addLayout(assignees);
    connect(_everyone, &QCheckBox::toggled, this, [this](bool everyone) {
        _chips->setVisible(!everyone);
        // Hiding or showing the chips changes the height of the rows.
        fitBody();
    });
    // Choosing a single member ends "everyone". If the box is already off, setChecked() emits
    // nothing and the form is not measured again.
    connect(_chips, &ChoreMemberChips::toggledMember, this, [this] { _everyone->setChecked(false); });

    // Memo.
    _memo = addMemoRow(layout, preset ? preset->description().value_or(QString()) : QString());
    layout->addStretch();

    // Chips replace the ring once the members have loaded and may wrap onto several lines, so the
    // later callback measures the body again.
    _chips->setMembers(_ref.watch(groupMembersForChoreProvider, [this] {
        _chips->setMembers(_ref.read(groupMembersForChoreProvider));
        fitBody();
    }));
    finishForm(_titleField, _memo, _category);
}

ChoreFormDialog *ChoreFormDialog::open(QWidget *window, ProviderContainer &container, std::optional<ChorePreset> preset) {
    auto *dialog = new ChoreFormDialog(container, std::move(preset), window->window());
    // Qualified because the static open() hides QDialog's. It does not block: the caller gets the
    // dialog while it is still showing.
    dialog->QDialog::open();
    return dialog;
}

// The locale is fixed, so the weekday in brackets is in Japanese whatever language the interface
// uses.
QString ChoreFormDialog::dateText(const QDate &date) {
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(date, u"yyyy/MM/dd(ddd)"_s);
}

void ChoreFormDialog::setDate(const QDateTime &date) {
    _date = date;
    _dateButton->setText(dateText(date.date()));
}

void ChoreFormDialog::openDatePicker() {
    const QDate today = AppClock::today();
    auto *picker = new DatePickerDialog(_date.date(), today.addDays(-365), today.addDays(365), this->parentWidget());
    QPointer<ChoreFormDialog> self(this);
    connect(picker, &QDialog::accepted, this, [self, picker] {
        if (!self || !picker->selectedDate().isValid()) return;
        // Only the day is replaced. The time of day in _date is carried over and combined with the
        // new day in the household's zone.
        self->setDate(HouseholdZone::at(picker->selectedDate(), self->_date.time()));
    });
    picker->open();
}

void ChoreFormDialog::submit() { launch(save(this), u"ChoreFormDialog"_s); }

// Static with the dialog as a parameter, because the dialog may be destroyed while the write is
// awaited; after that point `self` may be used only once the guard has confirmed it.
QCoro::Task<void> ChoreFormDialog::save(ChoreFormDialog *self) {
    // The disabled button stops clicks only, so a submit by any other way during a save is turned
    // away here.
    if (self->isSaving()) co_return;
    ObjectGuard guard(self);
    const auto entered = self->beginSave(self->_titleField, self->_titleError, self->_points, self->_memo);
    if (!entered) co_return;

    NewChore input;
    input.id = self->_create.id();
    input.title = entered->title;
    input.description = entered->memo;
    input.points = entered->points;
    input.dueDate = Timestamp::fromDateTime(self->_date);
    // The time is stored apart from the due date, and both parts stay empty when none was chosen.
    input.scheduledHour = self->_time->hour();
    input.scheduledMinute = self->_time->minute();
    input.categoryId = self->_category->chosenId();
    // The chosen members go along as they stand; with everyone on, no member rows are written.
    input.assignedToAll = self->_everyone->isChecked();
    input.assigneeIds = self->_chips->chosen();

    auto &notifier = self->_ref.notifier(choreNotifierProvider);
    QCoro::Task<bool> write = notifier.createChore(std::move(input));
    const bool ok = co_await write;
    // The dialog was destroyed during the write: there is nothing left to update, and the result
    // is dropped.
    if (!guard) co_return;
    // The error text is read in either case but shown only on failure. The two chore lists are
    // invalidated only after success, so that they are fetched again with the new chore.
    self->finishSave(ok, self->_ref.read(choreNotifierProvider).errorText(), [self] {
        self->_ref.invalidate(todayChoresProvider);
        self->_ref.invalidate(pendingChoresProvider);
    });
}

} // namespace kivelo
