#pragma once

#include "data/create_once.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

class ReorderableList;

// One category as the category screens show it, whatever the feature's record.
struct CategoryEntry {
    QString id;
    QString name;
    // The mark before the name: a colour dot, else an emoji, else the screen's icon.
    std::optional<QColor> dot;
    QString emoji;
    // A second line under the name in the manager, the figure after it in a side panel.
    QString detail;
    // A preset category: marked as such, neither edited nor deleted.
    bool fixed = false;
    bool operator==(const CategoryEntry &) const = default;

    static CategoryEntry named(QString id, QString name) {
        CategoryEntry entry;
        entry.id = std::move(id);
        entry.name = std::move(name);
        return entry;
    }
};

// What a category list is at the moment: its entries (none while loading or failed) or the
// failure's text form.
struct CategoryListState {
    std::optional<QList<CategoryEntry>> entries;
    std::optional<QString> error;

    // After an invalidation the previous list stays until the new one arrives; a failed read
    // shows as failed once no reload is under way.
    template<typename T, typename ToEntry>
    static CategoryListState of(const AsyncValue<QList<T>> &value, ToEntry toEntry) {
        CategoryListState state;
        const bool failed = value.hasError() && !value.isLoading();
        if (const auto *list = value.valueOrNull(); list && !failed) {
            QList<CategoryEntry> entries;
            entries.reserve(list->size());
            for (const T &record : *list) entries.append(toEntry(record));
            state.entries = std::move(entries);
        } else if (failed) {
            state.error = value.errorText();
        }
        return state;
    }

    // The record of `id` in a loaded list.
    template<typename T>
    static std::optional<T> recordOf(const AsyncValue<QList<T>> &value, const QString &id) {
        if (const auto *list = value.valueOrNull()) {
            for (const T &record : *list) {
                if (record.id() == id) return record;
            }
        }
        return std::nullopt;
    }
};

// The failure of a write as text; none when it went through.
using CategoryWriteResult = std::optional<QString>;

// A notifier's write whose failure is not told: the reloaded list shows what is stored.
QCoro::Task<CategoryWriteResult> categoryWriteUntold(QCoro::Task<bool> write);
// A notifier's write followed by `then`, whatever its outcome.
QCoro::Task<bool> categoryWriteThen(QCoro::Task<bool> write, std::function<void()> then);

// What the user entered in a category editor.
struct CategoryDraft {
    QString name;
    std::optional<QString> emoji;
    QString points;
    QString color;
    // The id a new category is stored under: the same for every save of one editor, so a save
    // sent again after its answer was lost stores one category.
    QString newId;
};

// The add and edit form of a category. The name is always asked for; the feature adds the emoji,
// the default points or the colour palette. Saving hands the draft to `save`; the dialog closes
// only once the write went through, and otherwise stays open with what was typed and says why.
class CategoryEditor : public DialogFrame {
    Q_OBJECT

public:
    // How the editor tells the user about a refused name or a failed write.
    enum class Feedback { underField, snackBar };

    struct Config {
        // The prefix of the parts' object names: <names>EditDialog, NameField, NameError,
        // EmojiField, PointsField, Color, EditCancel, EditSave.
        QString names;
        int width = 400;
        std::function<QString()> title;
        std::function<QString()> nameCaption;
        std::function<QString()> nameHint = {};
        std::function<QString()> saveLabel;
        // Blanks around the name are dropped before the check and the save.
        bool trimName = true;
        // Said when the name is empty; an empty name is ignored silently without it.
        std::function<QString()> emptyNameMessage = {};
        Feedback feedback = Feedback::underField;
        // Enter in a field saves; without it Enter does nothing further (only the button saves).
        bool enterSaves = true;
        // The emoji field, when asked for.
        std::function<QString()> emojiCaption = {};
        std::function<QString()> emojiHint = {};
        // The default points field, when asked for: caption and unit.
        std::function<QString()> pointsCaption = {};
        std::function<QString()> pointsUnit = {};
        // The colour palette, when asked for: colours as stored texts, each a circle.
        QStringList palette = {};
        std::function<QString()> colorCaption = {};
        std::function<QCoro::Task<CategoryWriteResult>(CategoryDraft)> save;
    };

    CategoryEditor(Config config, const CategoryDraft &initial, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *emojiField() const { return _emoji; }
    QLineEdit *pointsField() const { return _points; }
    QPushButton *saveButton() const { return _save; }
    bool isSaving() const { return _saving; }
    // The text under the name field ("" when none is shown).
    QString errorText() const;
    // The note under the points field ("" while none is shown).
    const QString &selectedColor() const { return _color; }
    void selectColor(const QString &color);
    // What the save button does, awaitable.
    QCoro::Task<void> submit();

private:
    static QCoro::Task<void> runSave(CategoryEditor *self);
    void setSaving(bool saving);
    void tell(const QString &text);
    void renderPalette();
    QLineEdit *addField(QVBoxLayout *layout, const QString &name, const QString &text, QLabel **caption);

    Config _config;
    QString _color;
    bool _saving = false;
    CreateOnce _create;
    QLineEdit *_name = nullptr;
    QLineEdit *_emoji = nullptr;
    QLineEdit *_points = nullptr;
    QWidget *_palette = nullptr;
    QLabel *_error = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
};

// Lists a feature's categories and adds, edits, deletes and (where the feature stores an order)
// reorders them. The feature passes in its texts, the look of its rows, where its buttons sit,
// how it reads the list and how it writes; the manager keeps nothing of its own but the rows on
// show. Every write is awaited, then the feature's values are invalidated (while the manager is
// still open), and a failed write is said in a snack bar.
class CategoryManager : public DialogFrame {
    Q_OBJECT

public:
    enum class AddButton { headerText, headerIcon, footer, belowTitle };
    enum class Handle { none, leading, trailing, whole };

    struct Config {
        // The prefix of the parts' object names: <names>Add, List, Empty, EmptyAdd, Error,
        // Row_<id>, Name, Edit, Delete, PresetBadge, Close.
        QString names;
        int width = 500;
        int maximumHeight = 600;
        AddButton add = AddButton::headerText;
        // A text button "Close" at the bottom instead of the cross in the title row.
        bool closeInFooter = false;
        // The mark of entries with neither dot nor emoji; the icon above the empty text (none
        // when empty).
        QString icon = QStringLiteral("folder_open");
        QString emptyIcon = {};
        int buttonSize = 20;
        QString deleteIcon = QStringLiteral("delete_outline");
        // none: a plain list; whole: the row is dragged; leading / trailing: a handle is shown there.
        Handle handle = Handle::none;

        std::function<QString()> title;
        std::function<QString()> addLabel;
        std::function<QString()> emptyText;
        // The button of the empty view; none without it.
        std::function<QString()> emptyAddLabel = {};
        bool emptyAddFilled = false;
        std::function<QString(const QString &error)> errorText;
        std::function<QString()> presetBadge = {};
        std::function<QString()> deleteTitle;
        std::function<QString(const CategoryEntry &)> deleteMessage;

        std::function<void(WidgetRef &, std::function<void()>)> watch;
        std::function<CategoryListState(WidgetRef &)> read;
        // Builds the feature's editor over the manager, for a new category or an entry.
        std::function<CategoryEditor *(ProviderContainer &, const std::optional<CategoryEntry> &, QWidget *)> editor;
        std::function<QCoro::Task<CategoryWriteResult>(ProviderContainer *, CategoryEntry)> remove;
        // The whole new order (the row at `from` dropped into the gap `gap`, gaps counted before
        // the move). None: nothing stores an order, and after a drop the rows stand in their
        // stored order again.
        std::function<QCoro::Task<CategoryWriteResult>(ProviderContainer *, int from, int gap)> reorder = {};
        // What a delete and any other write change; called after the write, whatever its outcome.
        std::function<void(WidgetRef &)> afterDelete;
        std::function<void(WidgetRef &)> afterReorder = {};
    };

    CategoryManager(ProviderContainer &container, Config config, QWidget *parent);

    // The category rows on show, in order (none while loading or failed).
    const QList<QWidget *> &rows() const { return _rows; }
    QStringList shownIds() const;
    // The reorderable list, when the feature has one and categories are shown.
    ReorderableList *list() const { return _list; }
    void showCreateDialog();
    void showEditDialog(const CategoryEntry &entry);
    // A drop of the row at `from` into the gap `gap`; ignored while the previous order is written.
    QCoro::Task<void> reorderRows(int from, int gap);

    // `list` with the item at `from` moved into the gap `gap`; none when nothing moves.
    template<typename T>
    static std::optional<QList<T>> moved(QList<T> list, int from, int gap) {
        if (from < 0 || from >= list.size() || gap < 0 || gap > list.size()) return std::nullopt;
        const int target = from < gap ? gap - 1 : gap;
        if (target == from) return std::nullopt;
        T item = list.takeAt(from);
        list.insert(target, std::move(item));
        return list;
    }

protected:
    WidgetRef &ref() { return _ref; }

private:
    void render();
    QWidget *buildRow(const CategoryEntry &entry);
    static QCoro::Task<void> runEditor(CategoryEditor *opened);
    static QCoro::Task<void> confirmDelete(CategoryManager *self, CategoryEntry entry);
    static QCoro::Task<void> runReorder(CategoryManager *self, int from, int gap);
    void report(const CategoryWriteResult &result);

    WidgetRef _ref;
    Config _config;
    QVBoxLayout *_body = nullptr;
    QWidget *_content = nullptr;
    ReorderableList *_list = nullptr;
    QList<QWidget *> _rows;
    QList<CategoryEntry> _shown;
    bool _writingOrder = false;
};

} // namespace kivelo
