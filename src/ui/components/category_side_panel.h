#pragma once

#include "design_system/app_colors.h"
#include "reactive/reactive.h"
#include "ui/components/category_manager.h"

#include <QColor>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kivelo {

// The panel at the leading side of a page that lists the page's categories (or folders): a title
// with one button (managing them, adding one), the entries in a scrolling column, and below a
// separator whatever the page adds to `footer()`. An entry may be chosen (the page keeps the
// choice) and may offer a menu on a right-click. Entries are built with the current colours and
// built again on a theme change.
class CategorySidePanel : public QWidget {
    Q_OBJECT

public:
    struct Item {
        // None: the entry that stands for all of them.
        std::optional<QString> id;
        QString name;
        // The mark before the name: a colour dot, else an emoji, else an icon.
        std::optional<QColor> dot = {};
        QString emoji = {};
        QString icon = {};
        // A figure after the name (a count, points).
        QString figure = {};
        std::function<void()> menu = {};

        static Item of(std::optional<QString> id, QString name) {
            Item item;
            item.id = std::move(id);
            item.name = std::move(name);
            return item;
        }
        // A category as its manager shows it: its mark, its name and its detail as the figure.
        static Item of(const CategoryEntry &entry) {
            Item item = of(entry.id, entry.name);
            item.dot = entry.dot;
            item.emoji = entry.emoji;
            item.figure = entry.detail;
            return item;
        }
    };

    struct Config {
        // The items' object names: <itemNames>_<id>, and <itemNames>All for the entry of all.
        QString itemNames;
        int width = 240;
        AppColorSlot background = AppColorSlot::secondaryBackground;
        int titleSize = 15;
        std::function<QString()> title;
        QString buttonIcon = QStringLiteral("settings");
        int buttonSize = 20;
        QString buttonName;
        std::function<QString()> buttonTooltip;
        std::function<void()> onButton;
        // The names' pixel size.
        int nameSize = 14;
        // A chosen entry is marked by a bar along its leading edge besides its wash and colours.
        bool selectionBar = true;
        // The space around an entry's mark and name.
        QMargins itemMargins = QMargins(16, 10, 16, 10);
        // Choosing an entry; without it the entries are only shown.
        std::function<void(const std::optional<QString> &)> select = {};
    };

    CategorySidePanel(Config config, QWidget *parent);

    // The entry of all categories ("All" in the current language), and entries of records with an id() and a name().
    static Item allItem();
    template<typename T>
    static QList<Item> namedItems(const QList<T> &records) {
        QList<Item> items;
        items.reserve(records.size());
        for (const T &record : records) {
            items.append(Item::of(record.id(), record.name()));
            items.last().icon = QStringLiteral("folder_open");
        }
        return items;
    }

    // Below a separator under the entries: the page's own controls.
    QVBoxLayout *footer();

    // Lays out `page` (on the background colour) with this panel at its leading side: the panel, a
    // line, and a column of `header`, a line, `below` (when given) and the list area, which it
    // returns.
    QVBoxLayout *layOutPage(QWidget *page, QWidget *header, QWidget *below = nullptr);

    // The header above such a page's list: its title and a filled add button named `addName`,
    // both in the current language.
    static QWidget *pageHeader(QWidget *page, std::function<QString()> title, std::function<QString()> addLabel,
                               const QString &addName, std::function<void()> onAdd);

    // Shows `lead` and then, once `value` has loaded, the items `toItems` makes of it; a loading
    // view while it loads, and, when it failed and `showError` is set, the error view (otherwise
    // nothing in its place). `selected` is the chosen entry's id (none: the entry of all).
    template<typename V, typename ToItems>
    void showEntries(const AsyncValue<V> &value, const std::optional<QString> &selected, QList<Item> lead, ToItems toItems,
              bool showError = false) {
        const bool failed = value.hasError() && !value.isLoading();
        const auto *loaded = value.valueOrNull();
        if (loaded && !value.isReloading() && !failed) lead.append(toItems(*loaded));
        const Tail tail = loaded && !value.isReloading() && !failed ? Tail::none
                          : failed                                  ? Tail::failed
                          : value.isLoading()                       ? Tail::loading
                                                                    : Tail::none;
        render(std::move(lead), selected, tail, failed ? value.errorText() : QString(), showError);
    }

    // Follows `categories` (and the chosen id in `selected`) from now on: shows them as showEntries() does,
    // and reads them again when the language changes (names may be translated).
    template<typename P, typename S, typename ToItems>
    void follow(ProviderContainer &container, const P &categories, const S &selected, QList<Item> lead, ToItems toItems) {
        _ref.emplace(container, this);
        _refresh = [this, &categories, &selected, lead, toItems] {
            showEntries(_ref->read(categories), _ref->read(selected), lead, toItems);
        };
        _ref->watch(categories, [this] { _refresh(); });
        _ref->watch(selected, [this] { _refresh(); });
        _refresh();
    }
    template<typename P, typename ToItems>
    void follow(ProviderContainer &container, const P &categories, ToItems toItems) {
        _ref.emplace(container, this);
        _refresh = [this, &categories, toItems] { showEntries(_ref->read(categories), std::nullopt, {}, toItems); };
        _ref->watch(categories, [this] { _refresh(); });
        _refresh();
    }

private:
    enum class Tail { none, loading, failed };
    void render(QList<Item> items, std::optional<QString> selected, Tail tail, QString error, bool showError);
    void rebuild();
    QWidget *buildItem(const Item &item, bool selected, QWidget *parent);

    Config _config;
    QVBoxLayout *_items = nullptr;
    QWidget *_content = nullptr;
    QVBoxLayout *_footer = nullptr;
    QList<Item> _shown;
    std::optional<QString> _selected;
    Tail _tail = Tail::none;
    QString _error;
    bool _showError = false;
    std::optional<WidgetRef> _ref;
    std::function<void()> _refresh;
};

} // namespace kivelo
