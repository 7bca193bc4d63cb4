#include "state/shopping/shopping_ordering.h"

#include "foundation/list_alignment.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace kivelo {

namespace {

constexpr int kUnknownOrder = 999;

// An item's place in the list's order as far as its own fields decide it; equal items keep the
// order they were loaded in.
struct ShoppingSortKey {
    bool completed = false;
    bool uncategorized = false;
    int order = 0;
};

// The order of filtered(): open before completed, then by the sort type.
class ShoppingItemOrder {
public:
    ShoppingItemOrder(const QList<ShoppingListCategory> &categories, ShoppingListSortType sort) : _sort(sort) {
        if (sort != ShoppingListSortType::category) return;
        for (const ShoppingListCategory &category : categories) {
            if (!_orderOf.contains(category.id())) _orderOf.insert(category.id(), category.sortOrder());
        }
    }

    ShoppingSortKey key(const ShoppingListItem &item) const {
        const std::optional<QString> &category = item.categoryId();
        const int order =
            _sort == ShoppingListSortType::category && category ? _orderOf.value(*category, kUnknownOrder) : 0;
        return {item.isCompleted(), !category.has_value(), order};
    }

    // Whether `a` goes before `b`; neither, when they are equal in this order.
    bool before(const ShoppingListItem &a, const ShoppingSortKey &ka, const ShoppingListItem &b,
                const ShoppingSortKey &kb) const {
        if (ka.completed != kb.completed) return !ka.completed;
        const auto newer = [&] { return a.createdAt() > b.createdAt(); };
        switch (_sort) {
        case ShoppingListSortType::createdAt:
            return newer();
        case ShoppingListSortType::kana: {
            const int c = QString::compare(a.content(), b.content(), Qt::CaseSensitive);
            return c != 0 ? c < 0 : newer();
        }
        case ShoppingListSortType::category:
            // Items with a category first, by its position; the ones without after them.
            if (ka.uncategorized != kb.uncategorized) return !ka.uncategorized;
            if (ka.uncategorized) return newer();
            return ka.order != kb.order ? ka.order < kb.order : newer();
        }
        return false;
    }

private:
    ShoppingListSortType _sort;
    QHash<QString, int> _orderOf;
};

bool sameInstance(const ShoppingListItem &a, const ShoppingListItem &b) { return &a.fields() == &b.fields(); }

// Puts an item of the loaded list into a list sorted as filtered() sorts: by the order, equal
// items in their loaded order.
class ShoppingPlacement {
public:
    ShoppingPlacement(const QList<ShoppingListItem> &loaded, const ShoppingItemOrder &order)
        : _loaded(loaded), _order(order) {}

    void insert(QList<ShoppingListItem> &sorted, const ShoppingListItem &item, qsizetype loadedAt) const {
        const ShoppingSortKey key = _order.key(item);
        const auto at = std::partition_point(sorted.cbegin(), sorted.cend(), [&](const ShoppingListItem &other) {
            const ShoppingSortKey otherKey = _order.key(other);
            if (_order.before(other, otherKey, item, key)) return true;
            if (_order.before(item, key, other, otherKey)) return false;
            return loadedIndex(other) < loadedAt;
        });
        sorted.insert(at - sorted.cbegin(), item);
    }

private:
    // Only for items equal in the order (added together, so created at the same time): a walk
    // over the loaded list, which compares addresses.
    qsizetype loadedIndex(const ShoppingListItem &item) const {
        for (qsizetype i = 0; i < _loaded.size(); ++i) {
            if (sameInstance(_loaded.at(i), item)) return i;
        }
        return -1;
    }

    const QList<ShoppingListItem> &_loaded;
    const ShoppingItemOrder &_order;
};

QHash<QString, int> groupOrderOf(const QList<ShoppingListCategory> &categories) {
    QHash<QString, int> orderOf;
    for (const ShoppingListCategory &category : categories) {
        if (!orderOf.contains(category.name())) orderOf.insert(category.name(), category.sortOrder());
    }
    return orderOf;
}

// The groups of `previous` with the items `gone` taken out and `came` (open items, with their
// places in the loaded list) put in; none when that cannot give what grouped() gives (a group
// that is new, or groups equal in the categories' order, which keep the order they first appear
// in).
std::optional<QList<ShoppingOrdering::Group>> regrouped(QList<ShoppingOrdering::Group> groups,
                                                       const QSet<const void *> &gone,
                                                       const QList<qsizetype> &came,
                                                       const QList<ShoppingListItem> &loaded,
                                                       const ShoppingPlacement &placement,
                                                       const QList<ShoppingListCategory> &categories) {
    for (ShoppingOrdering::Group &group : groups) {
        group.items.removeIf([&](const ShoppingListItem &item) { return gone.contains(&item.fields()); });
    }
    for (const qsizetype at : came) {
        const ShoppingListItem &item = loaded.at(at);
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const ShoppingOrdering::Group &g) {
            return g.name == (item.categoryName() ? *item.categoryName() : ShoppingOrdering::kUncategorized);
        });
        if (group == groups.end()) return std::nullopt;
        placement.insert(group->items, item, at);
    }
    groups.removeIf([](const ShoppingOrdering::Group &group) { return group.items.isEmpty(); });
    const QHash<QString, int> orderOf = groupOrderOf(categories);
    for (qsizetype i = 1; i < groups.size(); ++i) {
        if (groups.at(i).uncategorized || groups.at(i - 1).uncategorized) continue;
        if (orderOf.value(groups.at(i).name, kUnknownOrder) == orderOf.value(groups.at(i - 1).name, kUnknownOrder)) {
            return std::nullopt;
        }
    }
    return groups;
}

} // namespace

QList<ShoppingListItem> ShoppingOrdering::filtered(QList<ShoppingListItem> items,
                                                   const QList<ShoppingListCategory> &categories,
                                                   const std::optional<QString> &categoryId,
                                                   ShoppingListSortType sort) {
    if (categoryId) {
        items.removeIf([&](const ShoppingListItem &item) { return item.categoryId() != categoryId; });
    }
    // Each item's keys are worked out once, not in every comparison (a category's position is a
    // look-up by its id): a reload of thousands of items then sorts numbers and indexes.
    const ShoppingItemOrder order(categories, sort);
    struct Keyed {
        qsizetype index;
        ShoppingSortKey key;
    };
    QList<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) keyed.append({i, order.key(items.at(i))});
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        return order.before(items.at(a.index), a.key, items.at(b.index), b.key);
    });
    QList<ShoppingListItem> sorted;
    sorted.reserve(items.size());
    // The loaded list is usually still shared with its value: taken item by item, not copied whole.
    const bool own = items.isDetached();
    for (const Keyed &k : std::as_const(keyed)) {
        if (own) {
            sorted.append(std::move(items[k.index]));
        } else {
            sorted.append(items.at(k.index));
        }
    }
    return sorted;
}

QList<ShoppingOrdering::Group> ShoppingOrdering::grouped(const QList<ShoppingListItem> &openItems,
                                                         const QList<ShoppingListCategory> &categories,
                                                         ShoppingListSortType sort) {
    if (sort != ShoppingListSortType::category) {
        Group all;
        all.name = kAll;
        all.all = true;
        all.items = openItems;
        return {all};
    }
    // Groups are keyed by name: items without a category go to "未分類", which a category of that
    // name shares.
    QList<Group> groups;
    QHash<QString, qsizetype> byName;
    for (const ShoppingListItem &item : openItems) {
        const QString &name = item.categoryName() ? *item.categoryName() : kUncategorized;
        auto it = byName.constFind(name);
        if (it == byName.cend()) {
            Group group;
            group.name = name;
            group.uncategorized = name == kUncategorized;
            groups.append(group);
            it = byName.insert(name, groups.size() - 1);
        }
        groups[*it].items.append(item);
    }
    const QHash<QString, int> orderOf = groupOrderOf(categories);
    // "未分類" last; the others by their category's sort order.
    std::stable_sort(groups.begin(), groups.end(), [&](const Group &a, const Group &b) {
        if (a.uncategorized != b.uncategorized) return b.uncategorized;
        return orderOf.value(a.name, kUnknownOrder) < orderOf.value(b.name, kUnknownOrder);
    });
    return groups;
}

ShoppingOrdering::Lists ShoppingOrdering::derive(QList<ShoppingListItem> loaded,
                                                 const QList<ShoppingListCategory> &categories,
                                                 const std::optional<QString> &categoryId,
                                                 ShoppingListSortType sort) {
    Lists lists;
    lists.categories = categories;
    lists.categoryId = categoryId;
    lists.sort = sort;
    lists.filtered = filtered(loaded, categories, categoryId, sort);
    lists.loaded = std::move(loaded);
    // Open items come first.
    const auto firstDone = std::partition_point(lists.filtered.cbegin(), lists.filtered.cend(),
                                                [](const ShoppingListItem &item) { return !item.isCompleted(); });
    const qsizetype open = firstDone - lists.filtered.cbegin();
    lists.open = lists.filtered.first(open);
    lists.completed = lists.filtered.sliced(open);
    lists.groups = grouped(lists.open, categories, sort);
    return lists;
}

ShoppingOrdering::Lists ShoppingOrdering::rederive(const Lists *previous, QList<ShoppingListItem> loaded,
                                                   const QList<ShoppingListCategory> &categories,
                                                   const std::optional<QString> &categoryId,
                                                   ShoppingListSortType sort) {
    if (!previous || previous->sort != sort || previous->categoryId != categoryId ||
        previous->categories != categories) {
        return derive(std::move(loaded), categories, categoryId, sort);
    }
    const QList<ShoppingListItem> &before = previous->loaded;
    const auto runs = alignFewEdits(
        before.size(), loaded.size(), [&](qsizetype i, qsizetype j) { return sameInstance(before.at(i), loaded.at(j)); },
        kFewListEdits);
    if (!runs) return derive(std::move(loaded), categories, categoryId, sort);
    // The instances that left (a changed item is a new instance under the same id) and the
    // places of the ones that came.
    QSet<const void *> gone;
    QList<qsizetype> came;
    qsizetype oldAt = 0;
    qsizetype newAt = 0;
    for (qsizetype r = 0; r <= runs->size(); ++r) {
        const bool last = r == runs->size();
        const qsizetype oldEnd = last ? before.size() : runs->at(r).from;
        const qsizetype newEnd = last ? loaded.size() : runs->at(r).to;
        for (; oldAt < oldEnd; ++oldAt) gone.insert(&before.at(oldAt).fields());
        for (; newAt < newEnd; ++newAt) came.append(newAt);
        if (last) break;
        oldAt += runs->at(r).length;
        newAt += runs->at(r).length;
    }
    Lists next = *previous;
    next.loaded = std::move(loaded);
    if (gone.isEmpty() && came.isEmpty()) return next;

    const auto isGone = [&](const ShoppingListItem &item) { return gone.contains(&item.fields()); };
    next.filtered.removeIf(isGone);
    next.open.removeIf(isGone);
    next.completed.removeIf(isGone);
    const ShoppingItemOrder order(categories, sort);
    const ShoppingPlacement placement(next.loaded, order);
    QList<qsizetype> cameOpen;
    for (const qsizetype at : std::as_const(came)) {
        const ShoppingListItem &item = next.loaded.at(at);
        if (categoryId && item.categoryId() != categoryId) continue;
        placement.insert(next.filtered, item, at);
        placement.insert(item.isCompleted() ? next.completed : next.open, item, at);
        if (!item.isCompleted()) cameOpen.append(at);
    }
    if (sort != ShoppingListSortType::category) {
        next.groups = grouped(next.open, categories, sort);
    } else if (auto groups = regrouped(std::move(next.groups), gone, cameOpen, next.loaded, placement, categories)) {
        next.groups = std::move(*groups);
    } else {
        next.groups = grouped(next.open, categories, sort);
    }
    return next;
}

QList<ShoppingListItem> ShoppingOrdering::keepUnchanged(const QList<ShoppingListItem> &previous,
                                                        QList<ShoppingListItem> loaded,
                                                        QList<ShoppingListItem> *replaced) {
    const auto runs = alignFewEdits(
        previous.size(), loaded.size(),
        [&](qsizetype i, qsizetype j) { return previous.at(i).id() == loaded.at(j).id(); }, kFewListEdits);
    if (!runs) return loaded;
    if (replaced) replaced->reserve(loaded.size());
    for (const ListRun &run : *runs) {
        for (qsizetype i = 0; i < run.length; ++i) {
            const ShoppingListItem &kept = previous.at(run.from + i);
            ShoppingListItem &item = loaded[run.to + i];
            if (kept.contentHash() != item.contentHash()) continue;
            if (replaced) replaced->append(std::move(item));
            item = kept;
        }
    }
    return loaded;
}

} // namespace kivelo
