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
    const auto newer = [](const ShoppingListItem &a, const ShoppingListItem &b) {
        return a.createdAt() > b.createdAt();
    };
    const auto before = [&](const ShoppingListItem &a, const ShoppingListItem &b) {
        if (a.isCompleted() != b.isCompleted()) return !a.isCompleted();
        switch (sort) {
        case ShoppingListSortType::createdAt:
            return newer(a, b);
        case ShoppingListSortType::kana: {
            const int c = QString::compare(a.content(), b.content(), Qt::CaseSensitive);
            return c != 0 ? c < 0 : newer(a, b);
        }
        case ShoppingListSortType::category: {
            if (a.categoryId().has_value() != b.categoryId().has_value()) return a.categoryId().has_value();
            if (!a.categoryId()) return newer(a, b);
            const int oa = orderOf.value(*a.categoryId(), kUnknownOrder);
            const int ob = orderOf.value(*b.categoryId(), kUnknownOrder);
            return oa != ob ? oa < ob : newer(a, b);
        }
        }
        return false;
    };
    std::stable_sort(items.begin(), items.end(), before);
    return items;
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
