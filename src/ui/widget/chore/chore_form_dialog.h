#pragma once

#include "data/create_once.h"
#include "model/core/account/user.h"
#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_preset.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivelo {

class ChoreCategoryField;
class FlowLayout;

// The rules every chore form and list shares.
namespace ChoreFormKit {

// The colour of a category's colour text: none for no or empty text; otherwise the text without
// its first "#", read as hexadecimal after an "FF" prefix, bits 24-31 giving the alpha and the
// lower bytes red, green and blue ("#4CAF50" and "4CAF50" opaque, "#804CAF50" at alpha 0x80,
// "#FFF" transparent); none when that is not hexadecimal.
std::optional<QColor> parseColor(const std::optional<QString> &text);
// The dot colour of a category: its parsed colour, grey where there is none.
QColor dotColor(const std::optional<QString> &text);
// A whole number (an optional sign and digits, blanks around allowed), else none.
std::optional<int> readWholeNumber(const QString &text);
// "07:05" (a missing minute counts as 0); empty without an hour.
QString clockText(std::optional<int> hour, std::optional<int> minute);
// "7:05" (a missing minute counts as 0); empty without an hour.
QString shortTime(std::optional<int> hour, std::optional<int> minute);
// A chosen value removed keeps the others' order; a value added lands in ascending order.
QList<int> toggled(QList<int> values, int value);
// The short weekday name of 1 (Monday) to 7 (Sunday); empty for any other number.
QString shortWeekday(int day);

} // namespace ChoreFormKit

// The frame of the chore forms: a header with the title and a close button, a scrolling body
// and a footer with Cancel and the submit button (a ring in place of its text while saving).
class ChoreFormFrame : public DialogFrame {
    Q_OBJECT

public:
    ChoreFormFrame(ProviderContainer &container, int width, int maxHeight, QWidget *parent);

    // The alert look: the title, the fields and the two actions, without a close button in the
    // header and without the lines under the header and above the actions.
    void useAlertLook();

    QPushButton *submitButton() const { return _submit; }
    QPushButton *cancelButton() const { return _cancel; }
    QLabel *titleLabel() const { return _title; }
    bool isSaving() const { return _saving; }

protected:
    QVBoxLayout *body() const { return _body; }
    // Binds the header and submit texts to the language.
    void setTexts(std::function<QString()> title, std::function<QString()> submit);
    void setSaving(bool saving);
    void fitBody();
    // "Error: ..." in a snack bar over the window.
    void showFailure(const QString &errorText);
    // A field caption, bound to the language.
    QLabel *caption(std::function<QString()> text, QWidget *parent, bool bold = true);
    // An icon, a caption and room at the trailing end for `trailing`.
    QWidget *labelledRow(const QString &icon, std::function<QString()> text, QWidget *trailing);
    // A label under a field for its error; hidden while empty.
    static QLabel *errorLabel(QWidget *parent);
    // The points row under a category field: the field started at `initial`, its error line, and
    // the category's default points copied in whenever a category is picked.
    void addPointsRow(QVBoxLayout *layout, ChoreCategoryField *category, int initial, QLineEdit *&points,
                      QLabel *&error);
    static void setError(QLabel *label, const QString &text);
    // The chore name: its caption (followed by `badge` when given), the field started at `initial`
    // (object name "choreTitleField") and its error line.
    QLineEdit *addTitleRow(QVBoxLayout *layout, const QString &initial, QLabel *&error, QWidget *badge = nullptr);
    // The memo: its caption and a three-line field started at `initial` ("choreMemoField"); Tab
    // leaves it.
    QPlainTextEdit *addMemoRow(QVBoxLayout *layout, const QString &initial);
    // After the rows: the category field follows the group's categories, the title (and the memo,
    // when given) show their hints, the form counts as unsaved while saving or once the title
    // differs from what it started with; the body is fitted and the title takes the focus.
    void finishForm(QLineEdit *title, QPlainTextEdit *memo, ChoreCategoryField *category);
    // The trimmed title with its error line cleared, or none (the "enter a title" error shown)
    // when it is empty.
    static std::optional<QString> requiredTitle(QLineEdit *field, QLabel *error);
    // What a chore or template write starts from: the title (required), the points (10 when they
    // do not read) and the memo (none when blank).
    struct Entered {
        QString title;
        int points = 10;
        std::optional<QString> memo;
    };
    // Reads them and turns saving on; none (the title's error shown) when the title is empty.
    std::optional<Entered> beginSave(QLineEdit *title, QLabel *error, QLineEdit *points, QPlainTextEdit *memo);
    // The end of a write: a failure turns saving off and shows `errorText`, the form staying open
    // with everything entered; a success runs `saved` (the lists to reload) and closes the form.
    void finishSave(bool ok, const QString &errorText, const std::function<void()> &saved);

    virtual void submit() = 0;

    WidgetRef _ref;
    // The id of the row an adding form creates, the same for every attempt (a Save after a lost
    // answer stores nothing twice); the form closes once it is stored.
    CreateOnce _create;

private:
    QLabel *_title;
    QWidget *_close;
    QWidget *_headerLine;
    QWidget *_footerLine;
    QScrollArea *_scroll;
    QWidget *_bodyWidget;
    QVBoxLayout *_body;
    QPushButton *_cancel;
    QPushButton *_submit;
    std::function<QString()> _submitText;
    bool _saving = false;
    int _maxHeight;
};

// The category choice of the chore forms: a progress ring while the categories load, "Failed to
// load" after a failure, else a button with the chosen category's dot and name ("Select
// category" when the id is not listed) that opens a menu of None and every category with its
// default points.
class ChoreCategoryField : public QWidget {
    Q_OBJECT

public:
    explicit ChoreCategoryField(QWidget *parent);

    void setCategories(const AsyncValue<QList<ChoreCategory>> &categories);
    void setChosenId(std::optional<QString> id);
    const std::optional<QString> &chosenId() const { return _chosen; }
    QPushButton *button() const { return _button; }
    QMenu *menu() const { return _menu; }
    // What picking a menu entry does: none clears the category, a listed id chooses it.
    void pick(const std::optional<QString> &id);

signals:
    // A category was picked (its default points) or None (no points).
    void picked(std::optional<int> defaultPoints);

private:
    void render();
    void fillMenu();

    AsyncValue<QList<ChoreCategory>> _categories;
    std::optional<QString> _chosen;
    QWidget *_ring;
    QLabel *_failed;
    QPushButton *_button;
    QMenu *_menu;
};

// The time row of the chore forms: the time as "07:30", or a "none" text, opening the time
// picker (at 09:00 when no hour is set), and a clear button while an hour is set.
class ChoreTimeField : public QWidget {
    Q_OBJECT

public:
    ChoreTimeField(std::function<QString()> noneText, QWidget *parent);

    void setTime(std::optional<int> hour, std::optional<int> minute);
    std::optional<int> hour() const { return _hour; }
    std::optional<int> minute() const { return _minute; }
    QPushButton *button() const { return _button; }
    QPushButton *clearButton() const { return _clear; }
    // Where the picker starts: the set time, or 09:00.
    QTime pickerStart() const;
    void openPicker();

private:
    void render();

    std::function<QString()> _noneText;
    std::optional<int> _hour;
    std::optional<int> _minute;
    QPushButton *_button;
    QPushButton *_clear;
};

// Selectable chips of the members shown in chores (a ring while they load, "Failed to load"
// after a failure). A chip adds its member at the end of the chosen ids or removes it.
class ChoreMemberChips : public QWidget {
    Q_OBJECT

public:
    explicit ChoreMemberChips(QWidget *parent);

    void setMembers(const AsyncValue<QList<User>> &members);
    void setChosen(QStringList ids);
    const QStringList &chosen() const { return _chosen; }
    void toggle(const QString &memberId);
    QList<QPushButton *> chips() const;

signals:
    void toggledMember();

private:
    void render();

    AsyncValue<QList<User>> _members;
    QStringList _chosen;
    QVBoxLayout *_layout;
    QWidget *_content = nullptr;
};

// Adds one chore for one date, empty or prefilled from a template. A failed write keeps the
// dialog open with everything entered; one save runs at a time.
class ChoreFormDialog : public ChoreFormFrame {
    Q_OBJECT

public:
    ChoreFormDialog(ProviderContainer &container, std::optional<ChorePreset> preset, QWidget *parent);

    // Opens the form over `window` and returns at once.
    static ChoreFormDialog *open(QWidget *window, ProviderContainer &container,
                                 std::optional<ChorePreset> preset = std::nullopt);

    QLineEdit *titleField() const { return _titleField; }
    QLabel *titleError() const { return _titleError; }
    QLineEdit *pointsField() const { return _points; }
    QLabel *pointsError() const { return _pointsError; }
    QPlainTextEdit *memoField() const { return _memo; }
    QPushButton *dateButton() const { return _dateButton; }
    QCheckBox *everyoneBox() const { return _everyone; }
    ChoreCategoryField *categoryField() const { return _category; }
    ChoreTimeField *timeField() const { return _time; }
    ChoreMemberChips *memberChips() const { return _chips; }
    QDateTime date() const { return _date; }
    void setDate(const QDateTime &date);
    // The date's text: yyyy/MM/dd with the Japanese weekday, whatever the interface language.
    static QString dateText(const QDate &date);

protected:
    void submit() override;

private:
    static QCoro::Task<void> save(ChoreFormDialog *self);
    void openDatePicker();

    QDateTime _date;
    QLineEdit *_titleField;
    QLabel *_titleError;
    QPushButton *_dateButton;
    ChoreTimeField *_time;
    ChoreCategoryField *_category;
    QLineEdit *_points;
    QLabel *_pointsError;
    QCheckBox *_everyone;
    ChoreMemberChips *_chips;
    QPlainTextEdit *_memo;
};

// The points field of the chore forms: a 100-wide centred field with the "pt" suffix.
QWidget *chorePointsField(QLineEdit *&field, QWidget *parent);
// The points a chore, schedule or template credits: the text as a whole number, else `fallback`.
// Zero and negative numbers are kept as typed: a negative credit is a penalty.
int chorePointsToSave(const QString &text, int fallback);
// A reward's price: as above, but none for a negative number. A price below zero would create
// points on redemption instead of spending them.
std::optional<int> rewardCostToSave(const QString &text, int fallback);

} // namespace kivelo
