#pragma once

#include "model/core/chore/chore_category.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kivelo {

// Adds a chore category or edits a non-preset one: name, default points and one of twelve colours.
// Points that are not a whole number are stored as 10, and the field says so while it holds such
// text. A blank name saves nothing.
class ChoreCategoryEditDialog : public DialogFrame {
    Q_OBJECT

public:
    static const QStringList &palette();
    static constexpr int kFallbackPoints = 10;

    ChoreCategoryEditDialog(ProviderContainer &container, std::optional<ChoreCategory> category, QWidget *parent);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *pointsField() const { return _points; }
    QPushButton *saveButton() const { return _save; }
    const QString &selectedColor() const { return _color; }
    void selectColor(const QString &color);
    // The note under the points field ("" while the field holds a whole number).
    QString pointsNote() const;
    // The points that a save stores for the field's text.
    static int pointsFor(const QString &text);

private:
    void renderPalette();
    void renderPointsNote();
    static QCoro::Task<void> save(ChoreCategoryEditDialog *self);

    WidgetRef _ref;
    std::optional<ChoreCategory> _category;
    QString _color;
    bool _saving = false;
    QLineEdit *_name;
    QLineEdit *_points;
    QLabel *_pointsNote;
    QWidget *_palette;
    QPushButton *_save;
};

// The group's chore categories: preset ones marked and fixed; others edited and deleted here.
class ChoreCategoryManageDialog : public DialogFrame {
    Q_OBJECT

public:
    ChoreCategoryManageDialog(ProviderContainer &container, QWidget *parent);

    // The category rows shown (none while loading or failed).
    QList<QWidget *> rows() const;
    void showCreateDialog();
    void showEditDialog(const ChoreCategory &category);

private:
    void render();
    QWidget *buildRow(const ChoreCategory &category);
    static QCoro::Task<void> confirmDelete(ChoreCategoryManageDialog *self, ChoreCategory category);

    WidgetRef _ref;
    QVBoxLayout *_body;
    QWidget *_content = nullptr;
};

// Opens the category manager over `parent` and returns at once.
void showChoreCategoryManageDialog(QWidget *parent, ProviderContainer &container);

} // namespace kivelo
