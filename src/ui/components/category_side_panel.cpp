/*
 * Builds the panel's frame once and its entries anew on each change. The constructor lays down the
 * title row, the scroll area and the theme and language hooks; render() stores what is to be
 * shown, and rebuild() turns it into a fresh _content widget, one buildItem() row at a time. As
 * the shown state is stored, a theme change redraws without reading the page's data again.
 * layOutPage() and pageHeader() arrange a page around the panel, and footer() adds a part that
 * rebuilding leaves alone.
 */
#include "ui/components/category_side_panel.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

CategorySidePanel::CategorySidePanel(Config config, QWidget *parent) : QWidget(parent), _config(std::move(config)) {
    setFixedWidth(_config.width);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, _config.background);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout();
    header->setContentsMargins(16, 12, 8, 12);
    auto *title = UiKit::label(QString(), _config.titleSize, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title, 1);
    auto *button = UiKit::iconButton(_config.buttonIcon, _config.buttonSize, AppColorSlot::secondaryLabel, this);
    button->setObjectName(_config.buttonName);
    connect(button, &QPushButton::clicked, this, [this] { _config.onButton(); });
    header->addWidget(button);
    TextBinding::bind(title, [this, title, button] {
        title->setText(_config.title());
        button->setToolTip(_config.buttonTooltip());
    });
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = UiKit::transparentScroll(this);
    auto *holder = new QWidget(scroll);
    _items = new QVBoxLayout(holder);
    _items->setContentsMargins(0, 0, 0, 0);
    _items->setSpacing(0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    // The entries carry the colours they were built with.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { rebuild(); });
    // Without a provider no language change is followed. _refresh, set by follow(), reads the
    // entries again; a page that calls showEntries() itself gets only a rebuild, which renews the
    // "All" text but keeps the names it passed in.
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            if (_refresh) {
                _refresh();
            } else {
                rebuild();
            }
        });
    }
}

// The missing id makes this the entry of all, and the empty name lets buildItem() put in the word
// of the current language at each build.
CategorySidePanel::Item CategorySidePanel::allItem() {
    Item item = Item::of(std::nullopt, QString());
    item.icon = u"list"_s;
    return item;
}

// Made on the first call, so a panel that asks for no footer has no line at its bottom; later
// calls return the same layout. The cast relies on the QVBoxLayout the constructor installed.
QVBoxLayout *CategorySidePanel::footer() {
    if (!_footer) {
        auto *layout = static_cast<QVBoxLayout *>(this->layout());
        layout->addWidget(UiKit::separator(this));
        _footer = new QVBoxLayout();
        _footer->setContentsMargins(0, 0, 0, 0);
        _footer->setSpacing(0);
        layout->addLayout(_footer);
    }
    return _footer;
}

// `page` must not have a layout yet, as Qt refuses a second one. The layouts make `page` the
// parent of this panel, `header` and `below`. The panel keeps its fixed width and the column takes
// the rest, in which the list area gets the height left over.
QVBoxLayout *CategorySidePanel::layOutPage(QWidget *page, QWidget *header, QWidget *below) {
    page->setAutoFillBackground(true);
    ThemeBinding::bindColor(page, QPalette::Window, AppColorSlot::background);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(this);
    row->addWidget(UiKit::separator(page, true));
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(UiKit::separator(page));
    if (below) column->addWidget(below);
    auto *listArea = new QVBoxLayout();
    listArea->setContentsMargins(0, 0, 0, 0);
    column->addLayout(listArea, 1);
    row->addLayout(column, 1);
    return listArea;
}

QWidget *CategorySidePanel::pageHeader(QWidget *page, std::function<QString()> title, std::function<QString()> addLabel,
                                      const QString &addName, std::function<void()> onAdd) {
    auto *header = new QWidget(page);
    header->setAutoFillBackground(true);
    ThemeBinding::bindColor(header, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 10, 20, 10);
    auto *titleLabel = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, header);
    layout->addWidget(titleLabel);
    layout->addStretch();
    // addLabel is called here before the binding below takes it by move; after that the parameter
    // must not be called.
    auto *add = UiKit::filledButton(u"add"_s, addLabel(), AppColorSlot::primary, header);
    add->setObjectName(addName);
    TextBinding::bind(header, [titleLabel, add, title = std::move(title), addLabel = std::move(addLabel)] {
        titleLabel->setText(title());
        add->setText(addLabel());
    });
    QObject::connect(add, &QPushButton::clicked, page, std::move(onAdd));
    layout->addWidget(add);
    return header;
}

void CategorySidePanel::render(QList<Item> items, std::optional<QString> selected, Tail tail, QString error,
                               bool showError) {
    _shown = std::move(items);
    _selected = std::move(selected);
    _tail = tail;
    _error = std::move(error);
    _showError = showError;
    rebuild();
}

void CategorySidePanel::rebuild() {
    // Deleted at once rather than later, so old and new rows, which share object names, do not
    // stand side by side. On the first call _content is null and nothing is deleted. Pointers to
    // entry widgets do not outlast a rebuild.
    delete _content;
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    // Two empty optionals compare equal, so with no id chosen the entry of all is the selected
    // one; with "7" chosen, it is the entry whose id is "7".
    for (const Item &item : std::as_const(_shown)) layout->addWidget(buildItem(item, item.id == _selected, _content));
    if (_tail == Tail::loading) {
        layout->addWidget(new LoadingView(_content));
    } else if (_tail == Tail::failed && _showError) {
        layout->addWidget(new ErrorView(_error, _content));
    }
    // A failure not shown leaves the middle empty; the entries before it and the footer stay.
    layout->addStretch();
    _items->addWidget(_content);
}

QWidget *CategorySidePanel::buildItem(const Item &item, bool selected, QWidget *parent) {
    const AppColors c = UiKit::colors();
    QWidget *entry = nullptr;
    if (_config.select) {
        entry = new Clickable([select = _config.select, id = item.id] { select(id); }, parent);
        entry->setCursor(Qt::PointingHandCursor);
    } else {
        entry = new QWidget(parent);
    }
    entry->setObjectName(item.id ? _config.itemNames + u'_' + *item.id : _config.itemNames + u"All"_s);
    entry->setProperty("categoryId", item.id.value_or(QString()));
    entry->setProperty("selected", _config.select && selected);
    // Without `select` nothing is marked: the follow() that takes no chosen id passes none, which
    // would otherwise highlight the entry of all.
    const bool marked = _config.select && selected;
    QColor wash = c.primary();
    wash.setAlphaF(0.1);
    // An unmarked entry gets a transparent bar of the same 3 pixels, so its mark and name do not
    // shift when it is chosen.
    const QString bar = _config.selectionBar ? u"border-left: 3px solid %1;"_s.arg(
                                                    marked ? UiKit::hex(c.primary()) : u"transparent"_s)
                                              : QString();
    // The name selector, which needs the object name set above, keeps background and border on the
    // entry itself; bare declarations would pass down to the labels inside.
    entry->setStyleSheet(u"#%1 { background: %2; %3 }"_s.arg(entry->objectName(),
                                                               marked ? UiKit::hex(wash) : u"transparent"_s, bar));
    if (item.menu) {
        entry->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(entry, &QWidget::customContextMenuRequested, this, [menu = item.menu] { menu(); });
    }
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(_config.itemMargins);
    row->setSpacing(10);
    if (item.dot) {
        row->addWidget(UiKit::dot(*item.dot, 12, entry));
    } else if (!item.emoji.isEmpty()) {
        row->addWidget(UiKit::label(item.emoji, 15, QFont::Normal, c.label(), entry));
    } else if (!item.icon.isEmpty()) {
        row->addWidget(UiKit::icon(item.icon, 20, marked ? c.primary() : c.secondaryLabel(), entry));
    }
    // The entry of all without a name of its own says "All" in the current language.
    const QString name = !item.id && item.name.isEmpty() ? t().common().all() : BoundedText::clip(item.name, 200);
    auto *text = UiKit::label(name, _config.nameSize, marked ? QFont::DemiBold : QFont::Normal,
                              marked ? c.primary() : c.label(), entry);
    // A label aligns by its text's direction; a Latin name in a right-to-left page belongs at the
    // leading edge next to its mark all the same.
    text->setAlignment(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Ignored lets the label shrink below its text's width: a long name is cut off instead of
    // widening the row and pushing the figure out.
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setStyleSheet(u"background: transparent; border: none;"_s);
    row->addWidget(text, 1);
    if (!item.figure.isEmpty()) {
        row->addWidget(UiKit::label(item.figure, 12, QFont::Normal, c.secondaryLabel(), entry));
    }
    return entry;
}

} // namespace kivelo
