#include "ui/widget/chore/chore_category_manage_dialog.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/chore/chore_notifiers.h"
#include "state/chore/chore_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/chore/chore_view_logic.h"
#include "widgets/bounded_text.h"
#include "widgets/clickable.h"
#include "widgets/flow_layout.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

void styleField(QLineEdit *field) {
    ThemeBinding::bind(field, [field] {
        const AppColors c = UiKit::colors();
        field->setStyleSheet(u"QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                             "padding: 8px; font-size: 14px; }"_s
                                 .arg(UiKit::hex(c.secondaryBackground()), UiKit::hex(c.label()),
                                      UiKit::hex(c.separator())));
    });
}

// One palette circle: the colour, and a black ring with a white check when chosen.
class ColorCircle : public QWidget {
public:
    ColorCircle(QColor color, bool selected, QWidget *parent) : QWidget(parent), _color(color), _selected(selected) {
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(_selected ? QPen(Qt::black, 3) : Qt::NoPen);
        p.setBrush(_color);
        p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        if (_selected) {
            p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QList<QPointF>{{10, 16.5}, {14.5, 21}, {22.5, 12}});
        }
    }

private:
    QColor _color;
    bool _selected;
};

} // namespace

// --- add and edit -------------------------------------------------------------------------------

const QStringList &ChoreCategoryEditDialog::palette() {
    static const QStringList colors{u"#FF9800"_s, u"#E91E63"_s, u"#2196F3"_s, u"#4CAF50"_s,
                                    u"#9C27B0"_s, u"#3F51B5"_s, u"#FF5722"_s, u"#795548"_s,
                                    u"#607D8B"_s, u"#F44336"_s, u"#00BCD4"_s, u"#8BC34A"_s};
    return colors;
}

int ChoreCategoryEditDialog::pointsFor(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : kFallbackPoints;
}

ChoreCategoryEditDialog::ChoreCategoryEditDialog(ProviderContainer &container, std::optional<ChoreCategory> category,
                                                 QWidget *parent)
    : DialogFrame(348, parent), _ref(container, this), _category(std::move(category)) {
    setObjectName(u"choreCategoryEditDialog"_s);
    _color = _category && _category->color() ? *_category->color() : u"#607D8B"_s;
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    layout->addWidget(title);
    layout->addSpacing(10);

    auto *nameCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(nameCaption);
    _name = new QLineEdit(_category ? _category->name() : QString(), this);
    _name->setObjectName(u"choreCategoryNameField"_s);
    styleField(_name);
    layout->addWidget(_name);
    layout->addSpacing(10);

    auto *pointsCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(pointsCaption);
    auto *pointsRow = new QHBoxLayout();
    _points = new QLineEdit(QString::number(_category ? _category->defaultPoints() : kFallbackPoints), this);
    _points->setObjectName(u"choreCategoryPointsField"_s);
    _points->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    styleField(_points);
    pointsRow->addWidget(_points, 1);
    auto *unit = UiKit::label(QString(), 14, QFont::Normal, AppColorSlot::secondaryLabel, this);
    pointsRow->addWidget(unit);
    layout->addLayout(pointsRow);
    // Text that is no whole number is stored as 10: the field says so instead of leaving it to
    // surprise the user after the save.
    _pointsNote = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::orange, this);
    _pointsNote->setObjectName(u"choreCategoryPointsNote"_s);
    _pointsNote->hide();
    layout->addWidget(_pointsNote);
    connect(_points, &QLineEdit::textChanged, this, [this] { renderPointsNote(); });
    layout->addSpacing(10);

    auto *colorCaption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, this);
    layout->addWidget(colorCaption);
    _palette = new QWidget(this);
    auto *flow = new FlowLayout(8, 8, _palette);
    flow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_palette);
    renderPalette();
    layout->addSpacing(12);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    cancel->setObjectName(u"choreCategoryEditCancel"_s);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    _save = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _save->setObjectName(u"choreCategoryEditSave"_s);
    _save->setMinimumWidth(90);
    auto *ring = new ProgressRing(16, 2, Qt::white, _save);
    ring->hide();
    auto *ringLayout = new QHBoxLayout(_save);
    ringLayout->setContentsMargins(0, 0, 0, 0);
    ringLayout->addWidget(ring, 0, Qt::AlignCenter);
    connect(_save, &QPushButton::clicked, this, [this] { launch(save(this), u"ChoreCategoryEditDialog"_s); });
    connect(_name, &QLineEdit::returnPressed, this, [this] { launch(save(this), u"ChoreCategoryEditDialog"_s); });
    buttons->addWidget(_save);
    layout->addLayout(buttons);

    TextBinding::bind(this, [this, title, nameCaption, pointsCaption, unit, colorCaption, cancel] {
        title->setText(_category ? t().chore().editCategory() : t().chore().addCategory());
        setWindowTitle(title->text());
        nameCaption->setText(t().chore().categoryName());
        _name->setPlaceholderText(t().chore().categoryNameHint());
        pointsCaption->setText(t().chore().defaultPoints());
        unit->setText(t().chore().point().unit());
        colorCaption->setText(t().chore().color());
        cancel->setText(t().common().cancel());
        if (!_saving) _save->setText(_category ? t().common().update() : t().common().create());
        renderPointsNote();
    });
    setUnsavedInputCheck([this, name = _name->text(), points = _points->text(), color = _color] {
        return _saving || _name->text() != name || _points->text() != points || _color != color;
    });
    _name->setFocus();
}

void ChoreCategoryEditDialog::renderPointsNote() {
    bool whole = false;
    (void)_points->text().trimmed().toInt(&whole);
    _pointsNote->setVisible(!whole);
    _pointsNote->setText(whole ? QString()
                               : t().chore().defaultPoints() + u": "_s + QString::number(kFallbackPoints) + u' ' +
                                     t().chore().point().unit());
}

QString ChoreCategoryEditDialog::pointsNote() const { return _pointsNote->isHidden() ? QString() : _pointsNote->text(); }

void ChoreCategoryEditDialog::selectColor(const QString &color) {
    _color = color;
    renderPalette();
}

void ChoreCategoryEditDialog::renderPalette() {
    auto *flow = static_cast<FlowLayout *>(_palette->layout());
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &text : palette()) {
        auto *holder = new Clickable([this, text] { selectColor(text); }, _palette);
        holder->setObjectName(u"choreCategoryColor"_s);
        holder->setProperty("color", text);
        holder->setProperty("selected", text == _color);
        holder->setFixedSize(32, 32);
        auto *circle = new ColorCircle(*ChoreView::parseColor(text), text == _color, holder);
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        flow->addWidget(holder);
    }
}

QCoro::Task<void> ChoreCategoryEditDialog::save(ChoreCategoryEditDialog *self) {
    if (self->_saving) co_return;
    const QString name = self->_name->text().trimmed();
    if (name.isEmpty()) co_return; // nothing to save; the dialog stays open
    ObjectGuard guard(self);
    self->_saving = true;
    self->_save->setEnabled(false);
    self->_save->setText(QString());
    self->_save->findChild<ProgressRing *>()->show();
    const WidgetRef ref = self->_ref;
    const int points = pointsFor(self->_points->text());
    const QString color = self->_color;
    const std::optional<ChoreCategory> category = self->_category;
    // A failed write stays in the notifier's state; the reloaded list shows what is stored.
    if (category) {
        co_await ref.notifier(choreCategoryNotifierProvider).updateCategory(category->id(), color, points, name);
    } else {
        co_await ref.notifier(choreCategoryNotifierProvider).createCategory(color, points, name);
    }
    if (!guard) co_return;
    ref.invalidate(choreCategoriesProvider);
    self->_saving = false;
    self->accept();
}

// --- the manager --------------------------------------------------------------------------------

ChoreCategoryManageDialog::ChoreCategoryManageDialog(ProviderContainer &container, QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this) {
    setObjectName(u"choreCategoryManageDialog"_s);
    setCardMaximumHeight(600);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new QHBoxLayout();
    header->setContentsMargins(20, 12, 12, 12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    header->addWidget(title, 1);
    header->addWidget(DialogFrame::closeButton(this, [this] { reject(); }));
    layout->addLayout(header);
    layout->addWidget(UiKit::separator(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(360);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *holder = new QWidget(scroll);
    _body = new QVBoxLayout(holder);
    _body->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(holder);
    layout->addWidget(scroll, 1);
    layout->addWidget(UiKit::separator(this));

    auto *footer = new QHBoxLayout();
    footer->setContentsMargins(16, 10, 16, 10);
    footer->addStretch();
    auto *add = UiKit::filledButton(u"add"_s, QString(), AppColorSlot::accent, this);
    add->setObjectName(u"choreCategoryAdd"_s);
    connect(add, &QPushButton::clicked, this, [this] { showCreateDialog(); });
    footer->addWidget(add);
    layout->addLayout(footer);

    _ref.watch(choreCategoriesProvider, [this] { render(); });
    TextBinding::bind(this, [this, title, add] {
        title->setText(t().chore().categoryManagement());
        setWindowTitle(title->text());
        add->setText(t().chore().addCategory());
        render();
    });
}

QList<QWidget *> ChoreCategoryManageDialog::rows() const {
    return _content ? _content->findChildren<QWidget *>(u"choreCategoryRow"_s, Qt::FindDirectChildrenOnly)
                    : QList<QWidget *>();
}

void ChoreCategoryManageDialog::render() {
    delete _content;
    _content = new QWidget();
    auto *layout = new QVBoxLayout(_content);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    _body->addWidget(_content);
    const auto &categories = _ref.read(choreCategoriesProvider);
    categories.when(
        [&](const QList<ChoreCategory> &list) {
            for (const ChoreCategory &category : list) layout->addWidget(buildRow(category));
            layout->addStretch();
        },
        [&](const std::exception_ptr &) {
            auto *error = UiKit::label(t().error().generic(categories.errorText()), 14, QFont::Normal,
                                       AppColorSlot::secondaryLabel, _content);
            error->setObjectName(u"choreCategoryError"_s);
            error->setWordWrap(true);
            error->setAlignment(Qt::AlignCenter);
            layout->addWidget(error, 1);
        },
        [&] { layout->addWidget(new LoadingView(_content), 1); });
}

QWidget *ChoreCategoryManageDialog::buildRow(const ChoreCategory &category) {
    auto *row = new QWidget(_content);
    row->setObjectName(u"choreCategoryRow"_s);
    row->setProperty("categoryId", category.id());
    row->setAutoFillBackground(true);
    ThemeBinding::bindColor(row, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 8, 8);
    line->setSpacing(12);
    const AppColors c = UiKit::colors();
    line->addWidget(UiKit::dot(ChoreView::parseColor(category.color()).value_or(c.gray()), 16, row));
    auto *texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(UiKit::label(BoundedText::clip(category.localizedName(), 100), 12, QFont::Bold, AppColorSlot::label, row));
    texts->addWidget(UiKit::label(QString::number(category.defaultPoints()) + u"pt"_s, 12, QFont::Normal,
                                  AppColorSlot::secondaryLabel, row));
    line->addLayout(texts, 1);
    if (category.isPreset()) {
        auto *badge = UiKit::label(t().chore().preset(), 11, QFont::Normal, c.accent(), row);
        badge->setObjectName(u"choreCategoryPresetBadge"_s);
        QColor wash = c.accent();
        wash.setAlphaF(0.1);
        badge->setStyleSheet(u"background: %1; color: %2; border-radius: 4px; padding: 2px 8px;"_s.arg(
            wash.name(QColor::HexArgb), c.accent().name(QColor::HexArgb)));
        line->addWidget(badge);
    } else {
        auto *edit = UiKit::iconButton(u"edit"_s, 18, AppColorSlot::secondaryLabel, row);
        edit->setObjectName(u"choreCategoryEdit"_s);
        connect(edit, &QPushButton::clicked, this, [this, category] { showEditDialog(category); });
        line->addWidget(edit);
        auto *remove = UiKit::iconButton(u"delete"_s, 18, AppColorSlot::red, row);
        remove->setObjectName(u"choreCategoryDelete"_s);
        connect(remove, &QPushButton::clicked, this,
                [this, category] { launch(confirmDelete(this, category), u"ChoreCategoryManageDialog"_s); });
        line->addWidget(remove);
    }
    return row;
}

void ChoreCategoryManageDialog::showCreateDialog() {
    (new ChoreCategoryEditDialog(_ref.container(), std::nullopt, parentWidget() ? parentWidget() : this))->open();
}

void ChoreCategoryManageDialog::showEditDialog(const ChoreCategory &category) {
    (new ChoreCategoryEditDialog(_ref.container(), category, parentWidget() ? parentWidget() : this))->open();
}

QCoro::Task<void> ChoreCategoryManageDialog::confirmDelete(ChoreCategoryManageDialog *self, ChoreCategory category) {
    ObjectGuard guard(self);
    QWidget *over = self->parentWidget() ? self->parentWidget() : self;
    const bool yes = co_await ConfirmDialog::ask(over, t().chore().deleteCategory(),
                                                 t().chore().deleteCategoryConfirm(category.localizedName()),
                                                 t().common().delete_());
    if (!guard || !yes) co_return;
    const WidgetRef ref = self->_ref;
    co_await ref.notifier(choreCategoryNotifierProvider).deleteCategory(category.id());
    if (!guard) co_return;
    ref.invalidate(choreCategoriesProvider);
}

void showChoreCategoryManageDialog(QWidget *parent, ProviderContainer &container) {
    (new ChoreCategoryManageDialog(container, parent))->open();
}

} // namespace kivelo
