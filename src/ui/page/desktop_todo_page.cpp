#include "ui/page/desktop_todo_page.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/translation_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "design_system/theme_binding.h"
#include "repository/todo_repository.h"
#include "state/todo/todo_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/todo/category_manage_dialog.h"
#include "widgets/clickable.h"
#include "ui/widget/todo/todo_card.h"
#include "ui/widget/todo/todo_confirm_dialog.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/snack_bar.h"
#include "widgets/virtual_list.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>


namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// The show-completed switch: a rounded track (primary colour when on) with a white knob.
class Switch : public QAbstractButton {
public:
    explicit Switch(QWidget *parent) : QAbstractButton(parent) {
        setCheckable(true);
        setFixedSize(40, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppColors c = UiKit::colors();
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? c.primary() : c.gray4());
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setBrush(Qt::white);
        const int d = height() - 4;
        p.drawEllipse(QRect(isChecked() ? width() - d - 2 : 2, 2, d, d));
    }
};

} // namespace

// The list's rows: todo cards for the page's current todos.
class DesktopTodoPage::Rows : public VirtualList::Delegate {
public:
    explicit Rows(DesktopTodoPage *page) : _page(page) {}

    QList<Todo> todos;

    QWidget *createRow(QWidget *parent) override {
        TodoCard::Actions actions;
        actions.open = [page = _page](const Todo &todo) { page->showEditTodoDialog(todo); };
        actions.toggleTodo = [page = _page](const QString &id, bool completed) {
            launch(toggleTodo(page, id, completed), u"DesktopTodoPage"_s);
        };
        actions.toggleSubTask = [page = _page](const QString &id, bool completed) {
            launch(toggleSubTask(page, id, completed), u"DesktopTodoPage"_s);
        };
        return new TodoCard(std::move(actions), parent);
    }
    void bindRow(QWidget *row, int index) override { static_cast<TodoCard *>(row)->setTodo(todos.at(index)); }
    int rowHeight(int index, int width) override { return TodoCard::heightFor(todos.at(index), width); }

private:
    DesktopTodoPage *_page;
};

DesktopTodoPage::DesktopTodoPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"desktopTodoPage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::background);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCategoryPanel());
    row->addWidget(UiKit::separator(this, true));
    auto *right = new QVBoxLayout();
    right->setSpacing(0);
    right->addWidget(buildHeader());
    right->addWidget(UiKit::separator(this));
    _listArea = new QVBoxLayout();
    _listArea->setContentsMargins(0, 0, 0, 0);
    right->addLayout(_listArea, 1);
    row->addLayout(right, 1);

    _ref.watch(includeCompletedProvider, [this] { renderFooter(); });
    _ref.watch(todoCategoriesProvider, [this] { renderCategories(); });
    _ref.watch(selectedCategoryIdProvider, [this] { renderCategories(); });
    _ref.watch(filteredTodosProvider, [this] { renderTodos(); });
    renderFooter();
    renderCategories();
    renderTodos();

    // Cards read colours when painting; the panel's items are built with them.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
        renderCategories();
        renderFooter();
        if (_list) _list->viewport()->update();
    });
    // Dates, captions and so the cards' heights depend on the language.
    if (auto *translations = TranslationProvider::instance()) {
        connect(translations, &TranslationProvider::translationsChanged, this, [this] {
            if (_list) _list->refreshRows();
        });
    }
}

DesktopTodoPage::~DesktopTodoPage() {
    // The rows call back into the page: they go first.
    delete _list;
}

// --- category panel -----------------------------------------------------------------------------

QWidget *DesktopTodoPage::buildCategoryPanel() {
    auto *panel = new QWidget(this);
    panel->setObjectName(u"todoCategoryPanel"_s);
    panel->setFixedWidth(240);
    panel->setAutoFillBackground(true);
    ThemeBinding::bindColor(panel, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *title = new QHBoxLayout();
    title->setContentsMargins(16, 12, 8, 12);
    auto *titleLabel = UiKit::label(QString(), 15, QFont::Bold, AppColorSlot::label, panel);
    title->addWidget(titleLabel);
    title->addStretch();
    auto *manage = UiKit::iconButton(u"settings"_s, 20, AppColorSlot::secondaryLabel, panel);
    manage->setObjectName(u"todoManageCategories"_s);
    TextBinding::bind(manage, [titleLabel, manage] {
        titleLabel->setText(t().common().category());
        manage->setToolTip(t().common().categoryManagement());
    });
    connect(manage, &QPushButton::clicked, this,
            [this] { launch(showCategoryManageDialog(this, _ref.container()), u"DesktopTodoPage"_s); });
    title->addWidget(manage);
    layout->addLayout(title);
    layout->addWidget(UiKit::separator(panel));

    auto *scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    _categoryItems = new QVBoxLayout(holder);
    _categoryItems->setContentsMargins(0, 0, 0, 0);
    _categoryItems->setSpacing(0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);

    layout->addWidget(UiKit::separator(panel));
    auto *footer = new QVBoxLayout();
    footer->setContentsMargins(16, 8, 12, 8);
    auto *switchRow = new QHBoxLayout();
    _footerIcon = new QWidget(panel);
    _footerIcon->setFixedSize(18, 18);
    switchRow->addWidget(_footerIcon);
    auto *showCompleted = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, panel);
    TextBinding::bind(showCompleted, [showCompleted] { showCompleted->setText(t().todo().showCompleted()); });
    switchRow->addWidget(showCompleted, 1);
    auto *toggle = new Switch(panel);
    toggle->setObjectName(u"todoShowCompletedSwitch"_s);
    connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { _ref.set(includeCompletedProvider, on); });
    _footerSwitch = toggle;
    switchRow->addWidget(toggle);
    footer->addLayout(switchRow);
    auto *deleteCompleted =
        UiKit::textButton(u"delete"_s, t().todo().deleteCompleted(), AppColorSlot::red, panel);
    deleteCompleted->setObjectName(u"todoDeleteCompleted"_s);
    TextBinding::bind(deleteCompleted, [deleteCompleted] { deleteCompleted->setText(t().todo().deleteCompleted()); });
    connect(deleteCompleted, &QPushButton::clicked, this,
            [this] { launch(showDeleteCompletedDialog(this), u"DesktopTodoPage"_s); });
    footer->addWidget(deleteCompleted);
    layout->addLayout(footer);
    return panel;
}

void DesktopTodoPage::renderFooter() {
    const bool on = _ref.read(includeCompletedProvider);
    static_cast<QAbstractButton *>(_footerSwitch)->setChecked(on);
    _footerSwitch->update();
    auto *layout = _footerIcon->layout();
    if (layout == nullptr) {
        layout = new QHBoxLayout(_footerIcon);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(UiKit::icon(on ? u"check_box"_s : u"check_box_outline_blank"_s, 18,
                                   UiKit::colors().secondaryLabel(), _footerIcon));
}

QWidget *DesktopTodoPage::buildCategoryItem(const std::optional<QString> &id, const QString &label, bool selected) {
    const AppColors c = UiKit::colors();
    auto *item = new Clickable([this, id] { _ref.set(selectedCategoryIdProvider, id); });
    item->setObjectName(id ? u"todoCategoryItem_"_s + *id : u"todoCategoryItemAll"_s);
    item->setProperty("selected", selected);
    QColor wash = c.primary();
    wash.setAlphaF(0.1);
    item->setStyleSheet(u"#%1 { background: %2; border-left: 3px solid %3; }"_s
                            .arg(item->objectName(), selected ? UiKit::hex(wash) : u"transparent"_s,
                                 selected ? UiKit::hex(c.primary()) : u"transparent"_s));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(UiKit::icon(id ? u"folder_open"_s : u"list"_s, 20,
                                selected ? c.primary() : c.secondaryLabel(), item));
    auto *text = UiKit::label(BoundedText::clip(label, 200), 14, selected ? QFont::DemiBold : QFont::Normal,
                               selected ? c.primary() : c.label(), item);
    // A label aligns by its text's direction; a Latin name in a right-to-left page belongs at the
    // leading edge next to its icon all the same.
    text->setAlignment(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignAbsolute |
                       Qt::AlignVCenter);
    text->setStyleSheet(u"background: transparent; border: none;"_s);
    row->addWidget(text, 1);
    return item;
}

void DesktopTodoPage::renderCategories() {
    delete _categoryContent;
    _categoryContent = new QWidget();
    auto *layout = new QVBoxLayout(_categoryContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::optional<QString> selected = _ref.read(selectedCategoryIdProvider);
    layout->addWidget(buildCategoryItem(std::nullopt, t().common().all(), !selected));
    const auto &categories = _ref.read(todoCategoriesProvider);
    if (const auto *list = categories.valueOrNull(); list && !categories.isReloading()) {
        for (const TodoCategory &category : *list) {
            layout->addWidget(buildCategoryItem(category.id(), category.name(), selected == category.id()));
        }
    } else if (categories.isLoading()) {
        layout->addWidget(new LoadingView(_categoryContent));
    }
    // A failed load leaves the middle empty; "All" and the footer stay.
    layout->addStretch();
    _categoryItems->addWidget(_categoryContent);
}

// --- header and list ----------------------------------------------------------------------------

QWidget *DesktopTodoPage::buildHeader() {
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    ThemeBinding::bindColor(header, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 10, 20, 10);
    auto *title = UiKit::label(QString(), 20, QFont::Bold, AppColorSlot::label, header);
    layout->addWidget(title);
    layout->addStretch();
    auto *add = UiKit::filledButton(u"add"_s, t().todo().add(), AppColorSlot::primary, header);
    add->setObjectName(u"todoAddButton"_s);
    TextBinding::bind(header, [title, add] {
        title->setText(t().todo().title());
        add->setText(t().todo().add());
    });
    connect(add, &QPushButton::clicked, this, [this] { showAddTodoDialog(); });
    layout->addWidget(add);
    return header;
}

void DesktopTodoPage::showAddTodoDialog() {
    // Read, not watched: a new todo starts in the category chosen in the panel.
    const std::optional<QString> categoryId = _ref.read(selectedCategoryIdProvider);
    launch(kivelo::showAddTodoDialog(this, _ref.container(), categoryId), u"DesktopTodoPage"_s);
}

void DesktopTodoPage::showEditTodoDialog(const Todo &todo) {
    launch(kivelo::showEditTodoDialog(this, _ref.container(), todo), u"DesktopTodoPage"_s);
}

void DesktopTodoPage::renderTodos() {
    const auto &todos = _ref.read(filteredTodosProvider);
    // While the todos load again, what is on show stays: the cards keep their place and focus.
    if (const QList<Todo> *list = todos.valueOrNull(); list && !(todos.hasError() && !todos.isLoading())) {
        showTodoList(*list);
        return;
    }
    todos.when([&](const QList<Todo> &list) { showTodoList(list); },
               [&](const std::exception_ptr &) {
                   auto *error = new ErrorView(todos.errorText(), this);
                   error->setObjectName(u"todoErrorView"_s);
                   // The categories failed with the list: both are read again, so the panel
                   // comes back with the todos.
                   error->setRetry([this] {
                       _ref.invalidate(todoCategoriesProvider);
                       _ref.invalidate(todosProvider);
                   });
                   showInPlaceOfList(error);
               },
               [&] {
                   auto *loading = new LoadingView(this);
                   loading->setObjectName(u"todoLoadingView"_s);
                   showInPlaceOfList(loading);
               });
}

void DesktopTodoPage::showInPlaceOfList(QWidget *view) {
    delete _list;
    _list = nullptr;
    _rows->todos.clear();
    _revisions.clear();
    delete _listStandIn;
    _listStandIn = view;
    _listArea->addWidget(view);
}

void DesktopTodoPage::showTodoList(const QList<Todo> &todos) {
    if (todos.isEmpty()) {
        if (_listStandIn && _listStandIn->objectName() == u"todoEmptyView"_s) return;
        auto *empty = new EmptyView(t().todo().empty(), u"check_circle_outline"_s, t().todo().add(),
                                    [this] { showAddTodoDialog(); }, this);
        empty->setObjectName(u"todoEmptyView"_s);
        showInPlaceOfList(empty);
        return;
    }
    if (!_list) {
        delete _listStandIn;
        _listStandIn = nullptr;
        _list = new VirtualList(_rows.get(), this);
        _list->setObjectName(u"todoList"_s);
        _list->setContentMargins(QMargins(20, 16, 20, 16));
        _list->setSpacing(8);
        _listArea->addWidget(_list);
    }
    // The same list again (its value settling): nothing to compare.
    if (_rows->todos.constData() == todos.constData() && _rows->todos.size() == todos.size()) return;
    QList<Todo> previous = std::exchange(_rows->todos, todos);
    // Todos are told apart by their content hashes, worked out when they were read: a tick
    // compares one number per todo, and the list hears of the changed rows alone.
    const auto idOf = [](const Todo &todo) -> const QString & { return todo.id(); };
    const auto same = [](const Todo &a, const Todo &b) { return a.contentHash() == b.contentHash(); };
    if (const auto changes = _revisions.changesInPlace(todos, idOf, same)) {
        _list->setChanged(*changes);
    } else {
        _list->setItems(_revisions.items(todos, idOf, same));
    }
    // The list shown before is now held here alone: thousands of todos to free, which is done on
    // a worker thread so that it does not hold up the repaint.
    QThreadPool::globalInstance()->start([previous = std::move(previous)]() mutable { previous = {}; });
}

// --- writes -------------------------------------------------------------------------------------

QCoro::Task<void> DesktopTodoPage::toggleTodo(DesktopTodoPage *self, QString id, bool completed) {
    ObjectGuard guard(self);
    co_await self->_ref.notifier(todoNotifierProvider).toggleCompletion(id, completed);
    if (!guard) co_return;
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
}

QCoro::Task<void> DesktopTodoPage::toggleSubTask(DesktopTodoPage *self, QString id, bool completed) {
    ObjectGuard guard(self);
    const auto repository = self->_ref.read(todoRepositoryProvider);
    bool ok = true;
    try {
        co_await repository->toggleSubTaskCompletion(id, completed);
    } catch (const std::exception &) {
        ok = false; // not reported, and nothing reloads
    }
    if (!guard || !ok) co_return;
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
}

QCoro::Task<void> DesktopTodoPage::showDeleteCompletedDialog(DesktopTodoPage *self) {
    ObjectGuard guard(self);
    const bool yes = co_await TodoConfirmDialog::ask(self, t().todo().deleteCompletedConfirm(),
                                                     t().todo().deleteCompletedConfirmMessage(),
                                                     t().common().delete_());
    if (!guard || !yes) co_return;
    const bool ok = co_await self->_ref.notifier(todoNotifierProvider).deleteCompletedTodos();
    if (!guard) co_return;
    self->_ref.invalidate(filteredTodosProvider);
    self->_ref.invalidate(todosProvider);
    // Only a deletion that went through is reported as done.
    if (ok) {
        SnackBar::show(self, t().todo().completedDeleted(), UiKit::success());
    } else {
        const auto &status = self->_ref.read(todoNotifierProvider);
        SnackBar::show(self, t().error().deleteFailed(status.errorText()), UiKit::error());
    }
}

} // namespace kivelo
