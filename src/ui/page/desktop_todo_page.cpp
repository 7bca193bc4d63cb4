#include "ui/page/desktop_todo_page.h"

#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "repository/todo_repository.h"
#include "state/todo/todo_notifier.h"
#include "state/todo/todo_state.h"
#include "ui/components/empty_view.h"
#include "ui/components/error_view.h"
#include "ui/components/loading_view.h"
#include "ui/widget/todo/category_manage_dialog.h"
#include "ui/widget/todo/check_circle_button.h"
#include "ui/widget/todo/clickable.h"
#include "ui/widget/todo/flow_layout.h"
#include "ui/widget/todo/member_avatar.h"
#include "design_system/theme_binding.h"
#include "ui/widget/todo/todo_confirm_dialog.h"
#include "ui/widget/todo/todo_form_dialog.h"
#include "ui/widget/todo/todo_ui.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// A todo card: the background colour with rounded corners and a faint shadow below.
class TodoCard : public Clickable {
public:
    using Clickable::Clickable;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 0, -2, -4);
        QColor shadow(0, 0, 0, 13);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(shadow);
            p.drawRoundedRect(box.translated(0, 2).adjusted(-i, -i + 1, i, i), 10 + i, 10 + i);
            shadow.setAlpha(shadow.alpha() / 2);
        }
        p.setBrush(TodoUi::colors().background());
        p.drawRoundedRect(box, 10, 10);
    }
};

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
        const AppColors c = TodoUi::colors();
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? c.primary() : c.gray4());
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setBrush(Qt::white);
        const int d = height() - 4;
        p.drawEllipse(QRect(isChecked() ? width() - d - 2 : 2, 2, d, d));
    }
};

// A rounded box in one colour, painted directly (style sheets cost too much in a long list).
class RoundedBox : public QWidget {
public:
    RoundedBox(const QColor &fill, QWidget *parent) : QWidget(parent), _fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(_fill);
        p.drawRoundedRect(rect(), 8, 8);
    }

private:
    QColor _fill;
};

QLabel *factLabel(const QString &text, const QColor &color, QWidget *parent) {
    return TodoUi::label(text, 12, QFont::Normal, color, parent);
}

} // namespace

DesktopTodoPage::DesktopTodoPage(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"desktopTodoPage"_s);
    setAutoFillBackground(true);
    ThemeBinding::bindColor(this, QPalette::Window, AppColorSlot::background);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCategoryPanel());
    row->addWidget(TodoUi::separator(this, true));
    auto *right = new QVBoxLayout();
    right->setSpacing(0);
    right->addWidget(buildHeader());
    right->addWidget(TodoUi::separator(this));
    _listArea = new QVBoxLayout();
    _listArea->setContentsMargins(0, 0, 0, 0);
    right->addLayout(_listArea, 1);
    row->addLayout(right, 1);

    _ref.watch(includeCompletedProvider, [this] { renderFooter(); });
    _ref.watch(todoCategoriesProvider, [this] { renderCategories(); });
    _ref.watch(selectedCategoryIdProvider, [this] { renderCategories(); });
    _ref.watch(filteredTodosProvider, [this] { renderTodos(); });
    // The rows are built in the current colours: built again when the theme changes.
    ThemeBinding::bind(this, [this] {
        renderFooter();
        renderCategories();
        renderTodos();
    });
}

QColor DesktopTodoPage::dueDateColor(const Timestamp &dueDate, bool completed, const QDate &today) {
    const AppColors c = TodoUi::colors();
    if (completed) {
        return c.tertiaryLabel();
    }
    const QDate day = dueDate.date();
    if (day < today) return TodoUi::error();
    if (day == today) return c.orange();
    return c.secondaryLabel();
}

// --- category panel -----------------------------------------------------------------------------

QWidget *DesktopTodoPage::buildCategoryPanel() {
    const AppColors c = TodoUi::colors();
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
    title->addWidget(TodoUi::label(t().common().category(), 15, QFont::Bold, c.label(), panel));
    title->addStretch();
    auto *manage = TodoUi::iconButton(u"settings"_s, 20, c.secondaryLabel(), panel);
    manage->setObjectName(u"todoManageCategories"_s);
    manage->setToolTip(t().common().categoryManagement());
    connect(manage, &QPushButton::clicked, this,
            [this] { launch(showCategoryManageDialog(this, _ref.container()), u"DesktopTodoPage"_s); });
    title->addWidget(manage);
    layout->addLayout(title);
    layout->addWidget(TodoUi::separator(panel));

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

    layout->addWidget(TodoUi::separator(panel));
    auto *footer = new QVBoxLayout();
    footer->setContentsMargins(16, 8, 12, 8);
    auto *switchRow = new QHBoxLayout();
    _footerIcon = new QWidget(panel);
    _footerIcon->setFixedSize(18, 18);
    switchRow->addWidget(_footerIcon);
    switchRow->addWidget(TodoUi::label(t().todo().showCompleted(), 12, QFont::Normal, c.secondaryLabel(), panel), 1);
    auto *toggle = new Switch(panel);
    toggle->setObjectName(u"todoShowCompletedSwitch"_s);
    connect(toggle, &QAbstractButton::clicked, this, [this](bool on) { _ref.set(includeCompletedProvider, on); });
    _footerSwitch = toggle;
    switchRow->addWidget(toggle);
    footer->addLayout(switchRow);
    auto *deleteCompleted =
        TodoUi::textButton(u"delete"_s, t().todo().deleteCompleted(), TodoUi::error(), panel);
    deleteCompleted->setObjectName(u"todoDeleteCompleted"_s);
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
    layout->addWidget(TodoUi::icon(on ? u"check_box"_s : u"check_box_outline_blank"_s, 18,
                                   TodoUi::colors().secondaryLabel(), _footerIcon));
}

QWidget *DesktopTodoPage::buildCategoryItem(const std::optional<QString> &id, const QString &label, bool selected) {
    const AppColors c = TodoUi::colors();
    auto *item = new Clickable([this, id] { _ref.set(selectedCategoryIdProvider, id); });
    item->setObjectName(id ? u"todoCategoryItem_"_s + *id : u"todoCategoryItemAll"_s);
    item->setProperty("selected", selected);
    QColor wash = c.primary();
    wash.setAlphaF(0.1);
    item->setStyleSheet(u"#%1 { background: %2; border-left: 3px solid %3; }"_s
                            .arg(item->objectName(), selected ? TodoUi::hex(wash) : u"transparent"_s,
                                 selected ? TodoUi::hex(c.primary()) : u"transparent"_s));
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(10);
    row->addWidget(TodoUi::icon(id ? u"folder_open"_s : u"list"_s, 20,
                                selected ? c.primary() : c.secondaryLabel(), item));
    auto *text = TodoUi::label(label, 14, selected ? QFont::DemiBold : QFont::Normal,
                               selected ? c.primary() : c.label(), item);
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
    const AppColors c = TodoUi::colors();
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, c.secondaryBackground());
    header->setPalette(palette);
    auto *layout = new QHBoxLayout(header);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->addWidget(TodoUi::label(t().todo().title(), 20, QFont::Bold, c.label(), header));
    layout->addStretch();
    auto *add = TodoUi::filledButton(u"add"_s, t().todo().add(), c.primary(), header);
    add->setObjectName(u"todoAddButton"_s);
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
    delete _listContent;
    _listContent = nullptr;
    const auto &todos = _ref.read(filteredTodosProvider);
    todos.when(
        [&](const QList<Todo> &list) {
            if (list.isEmpty()) {
                auto *empty = new EmptyView(t().todo().empty(), u"check_circle_outline"_s, t().todo().add(),
                                            [this] { showAddTodoDialog(); }, this);
                empty->setObjectName(u"todoEmptyView"_s);
                _listContent = empty;
            } else {
                _listContent = buildTodoList(list);
            }
        },
        [&](const std::exception_ptr &) {
            auto *error = new ErrorView(todos.errorText(), this);
            error->setObjectName(u"todoErrorView"_s);
            _listContent = error;
        },
        [&] {
            auto *loading = new LoadingView(this);
            loading->setObjectName(u"todoLoadingView"_s);
            _listContent = loading;
        });
    _listArea->addWidget(_listContent);
}

QWidget *DesktopTodoPage::buildTodoList(const QList<Todo> &todos) {
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"todoList"_s);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    holder->setObjectName(u"todoListHolder"_s);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(8);
    for (const Todo &todo : todos) {
        layout->addWidget(buildTodoCard(todo));
    }
    layout->addStretch();
    scroll->setWidget(holder);
    scroll->setStyleSheet(u"QScrollArea, #todoListHolder { background: transparent; }"_s);
    return scroll;
}

QWidget *DesktopTodoPage::buildTodoCard(const Todo &todo) {
    const AppColors c = TodoUi::colors();
    auto *card = new TodoCard([this, todo] { showEditTodoDialog(todo); });
    card->setObjectName(u"todoCard_"_s + todo.id());
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 18);
    row->setSpacing(12);
    row->setAlignment(Qt::AlignTop);

    auto *check = new CheckCircleButton(28, todo.isCompleted(), card);
    check->setObjectName(u"todoToggle"_s);
    const QString id = todo.id();
    const bool next = !todo.isCompleted();
    connect(check, &QAbstractButton::clicked, this,
            [this, id, next] { launch(toggleTodo(this, id, next), u"DesktopTodoPage"_s); });
    row->addWidget(check, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    auto *title = TodoUi::label(todo.title(), 15, QFont::DemiBold, c.label(), card);
    title->setObjectName(u"todoTitle"_s);
    title->setWordWrap(true);
    title->setMaximumHeight(QFontMetrics(title->font()).lineSpacing() * 2 + 2);
    if (todo.isCompleted()) {
        TodoUi::showAsDone(title);
    }
    column->addWidget(title);

    auto *factBox = new QWidget(card);
    auto *facts = new FlowLayout(12, 4, factBox);
    const auto addFact = [&](const QString &icon, const QString &text, const QColor &color, const QString &name) {
        auto *fact = new QWidget(factBox);
        fact->setObjectName(name);
        auto *l = new QHBoxLayout(fact);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        l->addWidget(TodoUi::icon(icon, 14, color, fact));
        auto *label = factLabel(text, color, fact);
        label->setObjectName(u"factText"_s);
        l->addWidget(label);
        facts->addWidget(fact);
    };
    if (todo.categoryName()) {
        addFact(u"folder_open"_s, *todo.categoryName(), c.secondaryLabel(),
                u"todoCategoryFact"_s);
    }
    if (todo.dueDate()) {
        const QColor color = dueDateColor(*todo.dueDate(), todo.isCompleted(), QDate::currentDate());
        addFact(u"calendar_today"_s, TodoUi::formatDate(*todo.dueDate(), u"yMMMd"_s), color,
                u"todoDueFact"_s);
    }
    if (!todo.subTasks().isEmpty()) {
        int done = 0;
        for (const SubTask &s : todo.subTasks()) done += s.isCompleted() ? 1 : 0;
        addFact(u"check_box_outline_blank"_s, u"%1/%2"_s.arg(done).arg(todo.subTasks().size()),
                c.secondaryLabel(), u"todoSubTaskFact"_s);
    }
    if (facts->count() > 0) {
        column->addSpacing(8);
        column->addWidget(factBox);
    } else {
        delete factBox;
    }

    if (!todo.subTasks().isEmpty()) {
        column->addSpacing(12);
        auto *box = new RoundedBox(c.secondaryBackground(), card);
        box->setObjectName(u"todoSubTaskBox"_s);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(10, 4, 10, 4);
        boxLayout->setSpacing(0);
        for (const SubTask &s : todo.subTasks()) {
            boxLayout->addWidget(buildSubTaskItem(s, box));
        }
        column->addWidget(box);
    }
    row->addLayout(column, 1);
    row->addSpacing(8);
    row->addWidget(buildAssigneeDisplay(todo, card), 0, Qt::AlignTop);
    return card;
}

QWidget *DesktopTodoPage::buildSubTaskItem(const SubTask &subTask, QWidget *parent) {
    const AppColors c = TodoUi::colors();
    auto *item = new QWidget(parent);
    item->setObjectName(u"todoSubTask_"_s + subTask.id());
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    auto *check = new CheckCircleButton(22, subTask.isCompleted(), item);
    check->setObjectName(u"todoSubTaskToggle"_s);
    const QString id = subTask.id();
    const bool next = !subTask.isCompleted();
    connect(check, &QAbstractButton::clicked, this,
            [this, id, next] { launch(toggleSubTask(this, id, next), u"DesktopTodoPage"_s); });
    row->addWidget(check);
    auto *title = TodoUi::label(subTask.title(), 13, QFont::Normal, c.label(), item);
    title->setObjectName(u"todoSubTaskTitle"_s);
    if (subTask.isCompleted()) {
        TodoUi::showAsDone(title);
    }
    row->addWidget(title, 1);
    return item;
}

QWidget *DesktopTodoPage::buildAssigneeDisplay(const Todo &todo, QWidget *parent) {
    const AppColors c = TodoUi::colors();
    auto *box = new QWidget(parent);
    box->setObjectName(u"todoAssigneeDisplay"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    QString caption;
    if (todo.assignedToAll()) {
        column->addWidget(MemberAvatar::everyone(32, false, box), 0, Qt::AlignHCenter);
        caption = t().common().everyone();
    } else if (!todo.todoAssignees().isEmpty()) {
        std::optional<User> member;
        try {
            member = todo.todoAssignees().first().user();
        } catch (const std::exception &) {
            member.reset(); // a member row that does not read shows the empty mark
        }
        column->addWidget(member ? MemberAvatar::of(*member, 32, box) : MemberAvatar::unknown(32, box), 0,
                          Qt::AlignHCenter);
        caption = t().common().assignee();
    } else {
        box->setFixedSize(0, 0);
        return box;
    }
    auto *label = TodoUi::label(caption, 10, QFont::Normal, c.secondaryLabel(), box);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return box;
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
        SnackBar::show(self, t().todo().completedDeleted(), TodoUi::success());
    } else {
        const auto &status = self->_ref.read(todoNotifierProvider);
        SnackBar::show(self, t().error().deleteFailed(status.errorText()), TodoUi::error());
    }
}

} // namespace kivelo
