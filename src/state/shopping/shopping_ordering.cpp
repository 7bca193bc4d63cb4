#include "state/shopping/shopping_ordering.h"

#include <QHash>

#include <algorithm>

namespace kivelo {

namespace {

constexpr int kUnknownOrder = 999;

} // namespace

QList<ShoppingListItem> ShoppingOrdering::filtered(QList<ShoppingListItem> items,
                                                   const QList<ShoppingListCategory> &categories,
                                                   const std::optional<QString> &categoryId,
                                                   ShoppingListSortType sort) {
    if (categoryId) {
        items.removeIf([&](const ShoppingListItem &item) { return item.categoryId() != categoryId; });
    }
    QHash<QString, int> orderOf;
    for (const ShoppingListCategory &category : categories) {
        if (!orderOf.contains(category.id())) orderOf.insert(category.id(), category.sortOrder());
    }
    // Each item's keys are worked out once, not in every comparison (a category's position is a
    // look-up by its id): a reload of thousands of items then sorts numbers and indexes.
    struct Keyed {
        qsizetype index;
        bool completed;
        bool uncategorized;
        int order;
    };
    QList<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ShoppingListItem &item = items.at(i);
        const std::optional<QString> &category = item.categoryId();
        const int order = sort == ShoppingListSortType::category && category ? orderOf.value(*category, kUnknownOrder) : 0;
        keyed.append({i, item.isCompleted(), !category.has_value(), order});
    }
    const auto newer = [&](const Keyed &a, const Keyed &b) {
        return items.at(a.index).createdAt() > items.at(b.index).createdAt();
    };
    const auto before = [&](const Keyed &a, const Keyed &b) {
        if (a.completed != b.completed) return !a.completed;
        switch (sort) {
        case ShoppingListSortType::createdAt:
            return newer(a, b);
        case ShoppingListSortType::kana: {
            const int c = QString::compare(items.at(a.index).content(), items.at(b.index).content(), Qt::CaseSensitive);
            return c != 0 ? c < 0 : newer(a, b);
        }
        case ShoppingListSortType::category:
            // Items with a category first, by its position; the ones without after them.
            if (a.uncategorized != b.uncategorized) return !a.uncategorized;
            if (a.uncategorized) return newer(a, b);
            return a.order != b.order ? a.order < b.order : newer(a, b);
        }
        return false;
    };
    std::stable_sort(keyed.begin(), keyed.end(), before);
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
    QList<Group> groups;
    QHash<QString, qsizetype> byName;
    Group none;
    none.name = kUncategorized;
    none.uncategorized = true;
    for (const ShoppingListItem &item : openItems) {
        if (!item.categoryName()) {
            none.items.append(item);
            continue;
        }
        const QString &name = *item.categoryName();
        auto it = byName.constFind(name);
        if (it == byName.cend()) {
            Group group;
            group.name = name;
            groups.append(group);
            it = byName.insert(name, groups.size() - 1);
        }
        groups[*it].items.append(item);
    }
    QHash<QString, int> orderOf;
    for (const ShoppingListCategory &category : categories) {
        if (!orderOf.contains(category.name())) orderOf.insert(category.name(), category.sortOrder());
    }
    std::stable_sort(groups.begin(), groups.end(), [&](const Group &a, const Group &b) {
        return orderOf.value(a.name, kUnknownOrder) < orderOf.value(b.name, kUnknownOrder);
    });
    if (!none.items.isEmpty()) groups.append(std::move(none));
    return groups;
}

} // namespace kivelo
