#include "ui/page/desktop_todo_page.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/translation_provider.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "design_system/theme_binding.h"
#include "reactive/elsewhere.h"
#include "repository/todo_repository.h"
#include "state/todo/todo_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/components/category_side_panel.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/todo/category_manage_dialog.h"
#include "widgets/clickable.h"
#include "ui/widget/todo/todo_card.h"
#include "ui/widget/todo/todo_confirm_dialog.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/components/toggle_switch.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/snack_bar.h"
#include "widgets/record_rows.h"
#include "widgets/virtual_list.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>


namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

} // namespace

// The list's rows: todo cards for the page's current todos.
class DesktopTodoPage::Rows : public RecordRows<TodoCard, Todo> {
public:
    explicit Rows(DesktopTodoPage *page)
        : RecordRows(
              [page](QWidget *parent) {
                  TodoCard::Actions actions;
                  actions.open = [page](const Todo &todo) { page->showEditTodoDialog(todo); };
                  actions.toggleTodo = [page](const QString &id, bool completed) {
                      launch(toggleTodo(page, id, completed), u"DesktopTodoPage"_s);
                  };
                  actions.toggleSubTask = [page](const QString &id, bool completed) {
                      launch(toggleSubTask(page, id, completed), u"DesktopTodoPage"_s);
                  };
                  return new TodoCard(std::move(actions), parent);
              },
              &TodoCard::setTodo) {}

    // The todos on show, by the page's name for them.
    QList<Todo> &todos = records;
};

DesktopTodoPage::DesktopTodoPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this), _rows(std::make_unique<Rows>(this)) {
    setObjectName(u"desktopTodoPage"_s);
    buildCategoryPanel();
    _listArea = _categories->layOutPage(this, buildHeader());

    _ref.watch(includeCompletedProvider, [this] { renderFooter(); });
    _ref.watch(filteredTodosProvider, [this] { renderTodos(); });
    // While the list loads again or has failed, "All" and the footer stay.
    _categories->follow(container, todoCategoriesProvider, selectedCategoryIdProvider, {CategorySidePanel::allItem()},
                        CategorySidePanel::namedItems<TodoCategory>);
    renderFooter();
    renderTodos();

    // Cards read colours when painting; the footer's icon is built with them.
    connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] {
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
    CategorySidePanel::Config config;
    config.itemNames = u"todoCategoryItem"_s;
    config.itemMargins = QMargins(16, 12, 16, 12);
    config.title = [] { return t().common().category(); };
    config.buttonName = u"todoManageCategories"_s;
    config.buttonTooltip = [] { return t().common().categoryManagement(); };
    config.onButton = [this] { launch(showCategoryManageDialog(this, _ref.container()), u"DesktopTodoPage"_s); };
    // The list is worked out from the todos read before: after an outage, a use of the panel
    // reads what failed again rather than showing the old failure for the new choice.
    config.select = [this](const std::optional<QString> &id) {
        _ref.set(selectedCategoryIdProvider, id);
        _ref.container().readFailedAgain();
    };
    _categories = new CategorySidePanel(std::move(config), this);
    _categories->setObjectName(u"todoCategoryPanel"_s);
    QWidget *panel = _categories;

    auto *footer = new QVBoxLayout();
    footer->setContentsMargins(16, 8, 12, 8);
    auto *switchRow = new QHBoxLayout();
    _footerIcon = new QWidget(panel);
    _footerIcon->setFixedSize(18, 18);
    switchRow->addWidget(_footerIcon);
    auto *showCompleted = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, panel);
    TextBinding::bind(showCompleted, [showCompleted] { showCompleted->setText(t().todo().showCompleted()); });
    switchRow->addWidget(showCompleted, 1);
    auto *toggle = new ToggleSwitch(QSize(40, 22), AppColorSlot::primary, panel);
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
    _categories->footer()->addLayout(footer);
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

// --- header and list ----------------------------------------------------------------------------

QWidget *DesktopTodoPage::buildHeader() {
    return CategorySidePanel::pageHeader(
        this, [] { return t().todo().title(); }, [] { return t().todo().add(); }, u"todoAddButton"_s, [this] { showAddTodoDialog(); });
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
    releaseElsewhere(std::move(previous));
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
