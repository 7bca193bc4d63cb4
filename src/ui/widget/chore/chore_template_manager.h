#pragma once

#include "model/core/chore/chore_category.h"
#include "model/core/chore/chore_preset.h"
#include "reactive/reactive.h"
#include "widgets/dialog_frame.h"

#include <QList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace kivelo {

// The items of one category in a grouped chore list (templates, schedules), by their positions
// in the list given.
struct ChoreCategoryGroup {
    std::optional<QString> categoryId;
    QList<int> items;
};

// Groups chore list items by category: groups in order of first appearance, then sorted by the
// sort order of their loaded category (an id no loaded category has sorts as 999; equal values
// keep their order), the group without a category last; items keep their order.
QList<ChoreCategoryGroup> groupByCategory(const QList<std::optional<QString>> &itemCategoryIds,
                                          const QList<ChoreCategory> &categories);
// A group's heading: the loaded category's dot (when its colour reads) and display name, or
// "None" for no category and for an id no loaded category has; with `count`, "(n)" after it.
QWidget *choreGroupHeading(const ChoreCategoryGroup &group, const QList<ChoreCategory> &categories, bool count,
                           QWidget *parent);

// The frame of the grouped chore lists: a header (title, optional line under it, close), a body
// showing a ring while either value loads, the error of the first that failed, an empty state,
// or the groups; and an optional bottom bar.
class ChoreGroupedListDialog : public DialogFrame {
    Q_OBJECT

public:
    ChoreGroupedListDialog(ProviderContainer &container, int width, int maxHeight, QWidget *parent);

    QLabel *titleLabel() const { return _title; }
    // The text of the body when it shows an error, else empty.
    QString errorText() const;
    bool showsEmptyState() const { return _emptyShown; }

protected:
    struct State {
        bool loading = false;
        QString error;
        bool empty = false;
    };
    // What the body shows, from the two values.
    template<typename A, typename B>
    static State stateOf(const AsyncValue<A> &items, const AsyncValue<B> &categories) {
        State s;
        if (!items.valueOrNull()) {
            if (items.hasError()) s.error = items.errorText(); else s.loading = true;
            return s;
        }
        if (!categories.valueOrNull()) {
            if (categories.hasError()) s.error = categories.errorText(); else s.loading = true;
            return s;
        }
        s.empty = items.valueOrNull()->isEmpty();
        return s;
    }

    void setHeader(std::function<QString()> title, std::function<QString()> subtitle);
    void setEmptyState(QString icon, std::function<QString()> title, std::function<QString()> description);
    // A bottom bar with one filled button.
    QPushButton *addBottomButton(const QString &icon, std::function<QString()> text);
    // Builds the body again from state() and fillGroups().
    void render();
    // render() once the current change has settled (reading a value may report its reload at once).
    void requestRender();

    virtual State state() const = 0;
    virtual void fillGroups(QVBoxLayout *layout, QWidget *host) = 0;

    WidgetRef _ref;

private:
    QLabel *_title;
    QLabel *_subtitle = nullptr;
    QVBoxLayout *_bodyLayout;
    QWidget *_body = nullptr;
    QString _emptyIcon;
    std::function<QString()> _emptyTitle;
    std::function<QString()> _emptyDescription;
    bool _emptyShown = false;
    bool _renderPending = false;
    QString _error;
};

// A card of the grouped lists: the card colour, a border, corners of 12.
QWidget *choreListCard(QWidget *parent, bool inactive = false);
// The "10pt" badge in orange on its tint.
QLabel *chorePointsBadge(int points, QWidget *parent);

// The templates grouped by category (the heading with or without its count), one card each, with
// the templates' empty state; it follows the templates and the categories. A derived dialog makes
// the cards and calls render() once built.
class ChorePresetListDialog : public ChoreGroupedListDialog {
    Q_OBJECT

public:
    ChorePresetListDialog(ProviderContainer &container, int maxHeight, bool countInHeadings,
                          std::function<QString()> title, std::function<QString()> subtitle, QWidget *parent);

protected:
    State state() const override;
    void fillGroups(QVBoxLayout *layout, QWidget *host) final;
    virtual QWidget *presetCard(const ChorePreset &preset, QWidget *host) = 0;
    // The line under a template's title: its points badge and, when it has one, its time.
    static QHBoxLayout *presetMeta(const ChorePreset &preset, QWidget *card);

private:
    bool _countInHeadings;
};

// The templates grouped by category, each with edit and delete; an add button at the bottom.
class ChorePresetManageDialog : public ChorePresetListDialog {
    Q_OBJECT

public:
    ChorePresetManageDialog(ProviderContainer &container, QWidget *parent);

    static ChorePresetManageDialog *open(QWidget *window, ProviderContainer &container);

    QPushButton *addButton() const { return _add; }
    // The edit and delete buttons of a template shown ("choreTemplateEdit_<id>", "choreTemplateDelete_<id>").
    QPushButton *editButton(const QString &id) const;
    QPushButton *deleteButton(const QString &id) const;

protected:
    QWidget *presetCard(const ChorePreset &preset, QWidget *host) override;

private:
    static QCoro::Task<void> confirmDelete(ChorePresetManageDialog *self, ChorePreset preset);

    QPushButton *_add;
};

// The templates grouped by category as tappable cards: a tap closes the selection and opens the
// chore form filled from the template.
class ChoreTemplateSelectDialog : public ChorePresetListDialog {
    Q_OBJECT

public:
    ChoreTemplateSelectDialog(ProviderContainer &container, QWidget *parent);

    static ChoreTemplateSelectDialog *open(QWidget *window, ProviderContainer &container);

    // The card of a template shown ("choreTemplateCard_<id>").
    QWidget *card(const QString &id) const;
    // What a tap on a card does.
    void choose(const ChorePreset &preset);

protected:
    QWidget *presetCard(const ChorePreset &preset, QWidget *host) override;
};

} // namespace kivelo
