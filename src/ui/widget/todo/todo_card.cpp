#include "ui/widget/todo/todo_card.h"

#include "design_system/drawn_text.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "ui/components/avatar_image.h"
#include "ui/components/person_mark.h"
#include "ui/components/ui_kit.h"
#include "widgets/bounded_text.h"
#include "widgets/cached_font.h"
#include "widgets/check_circle_button.h"
#include "foundation/core/app_clock.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QStyle>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Pixel sizes used for measuring, child widgets and painting alike. The title column starts at
// kLeft + kCheck + 12, which is 56.
constexpr int kLeft = 16;
constexpr int kTop = 14;
constexpr int kRight = 16;
constexpr int kBottom = 18;
constexpr int kCheck = 28;
constexpr int kSubCheck = 22;
constexpr int kAvatar = 32;
constexpr int kFactIcon = 14;

const QFont &titleFont() { return cachedFont(15, QFont::DemiBold); }
const QFont &factFont() { return cachedFont(12); }
const QFont &subTaskFont() { return cachedFont(13); }
const QFont &captionFont() { return cachedFont(10); }

// Formatting a date through the locale's pattern generator is slow; a long list shows few days.
QString dueDateText(const Timestamp &due) {
    static QHash<QString, QString> cache;
    // The key joins locale and day: due times on the same day share an entry, and a change of
    // language does not return texts in the former one.
    const QString key = QString::number(int(LocaleSettings::instance().currentLocale())) + u'|' +
                        QString::number(due.date().toJulianDay());
    if (auto it = cache.constFind(key); it != cache.cend()) return *it;
    // Bounds the memory simply: a cache that has grown past 4096 texts is emptied as a whole and
    // fills again on demand.
    if (cache.size() > 4096) cache.clear();
    return *cache.insert(key, UiKit::formatDate(due, u"yMMMd"_s));
}

QColor faded(const AppColors &c) {
    QColor color = c.secondaryLabel();
    // Halves the colour's own alpha instead of setting a fixed one, so a label colour that is
    // already translucent becomes fainter still.
    color.setAlphaF(color.alphaF() * 0.5);
    return color;
}

} // namespace

TodoCard::TodoCard(Actions actions, QWidget *parent)
    : QWidget(parent), _actions(std::move(actions)), _check(new CheckCircleButton(kCheck, false, this)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    _check->setObjectName(u"todoToggle"_s);
    connect(_check, &QAbstractButton::clicked, this, [this] {
        if (_todo && _actions.toggleTodo) _actions.toggleTodo(_todo->id(), !_todo->isCompleted());
    });
}

// The flag for everyone wins over assignee rows, and of several rows the first one counts.
// `member` may be null; it is written only when a row exists, so for `everyone` and `none` it
// keeps what the caller put there.
TodoCard::Assignee TodoCard::assigneeOf(const Todo &todo, std::optional<User> *member) {
    if (todo.assignedToAll()) return Assignee::everyone;
    if (todo.todoAssignees().isEmpty()) return Assignee::none;
    std::optional<User> user;
    try {
        user = todo.todoAssignees().first().user();
    } catch (const std::exception &) {
        user.reset(); // a member row that does not read shows the empty mark
    }
    if (member != nullptr) *member = user;
    return user ? Assignee::member : Assignee::unknown;
}

TodoCard::Layout TodoCard::layoutFor(const Todo &todo, int width) {
    Layout l;
    l.check = QRect(kLeft, kTop, kCheck, kCheck);

    // The assignee column at the far end: the mark with its caption centred below.
    int assigneeWidth = 0;
    int assigneeBottom = 0;
    switch (assigneeOf(todo, nullptr)) {
    case Assignee::none:
        break;
    case Assignee::everyone:
        l.caption = t().common().everyone();
        break;
    case Assignee::member:
    case Assignee::unknown:
        l.caption = t().common().assignee();
        break;
    }
    // An empty caption means no assignee, and the column takes no width. Example: at width 400
    // with a caption 40 wide, the column starts at 400 - 16 - 40 = 344 and the 32 wide mark is
    // centred at 348. The text column then runs from 56 to 400 - 16 - 48 = 336.
    if (!l.caption.isEmpty()) {
        const QFontMetrics metrics(captionFont());
        assigneeWidth = std::max(kAvatar, metrics.horizontalAdvance(l.caption));
        const int x = width - kRight - assigneeWidth;
        l.assignee = QRect(x + (assigneeWidth - kAvatar) / 2, kTop, kAvatar, kAvatar);
        l.captionRect = QRect(x, kTop + kAvatar + 2, assigneeWidth, metrics.height());
        // QRect::bottom() is the last row inside the rectangle, so the first free one is one
        // further.
        assigneeBottom = l.captionRect.bottom() + 1;
    }

    const int x0 = kLeft + kCheck + 12;
    const int x1 = width - kRight - (assigneeWidth > 0 ? assigneeWidth + 8 : 8);
    // The lower limit keeps the measuring below working with a positive width when the card is
    // very narrow.
    const int columnWidth = std::max(x1 - x0, 40);
    int y = kTop;

    const QFontMetrics titleMetrics(titleFont());
    l.titleLines = BoundedText::lines(todo.title(), titleFont(), columnWidth, 2);
    // An empty title still takes the height of one line, so what follows does not move up beside
    // the circle.
    const int titleHeight = int(std::max<qsizetype>(l.titleLines.size(), 1)) * titleMetrics.lineSpacing();
    l.title = QRect(x0, y, columnWidth, titleHeight);
    y += titleHeight;

    // The facts wrap like words: 12 apart, 4 between lines.
    const QFontMetrics factMetrics(factFont());
    const int factHeight = std::max(kFactIcon, factMetrics.height());
    // Collects the facts with empty rectangles first; the loop further down places them once all
    // are known.
    const auto addFact = [&](FactKind kind, const QString &icon, const QString &text) {
        l.facts.append({kind, icon, text, {}, {}});
    };
    if (todo.categoryName()) {
        addFact(FactKind::category, u"folder_open"_s,
                BoundedText::elided(*todo.categoryName(), factFont(), columnWidth - kFactIcon - 4));
    }
    if (todo.dueDate()) {
        addFact(FactKind::dueDate, u"calendar_today"_s, dueDateText(*todo.dueDate()));
    }
    if (!todo.subTasks().isEmpty()) {
        int done = 0;
        for (const SubTask &s : todo.subTasks()) done += s.isCompleted() ? 1 : 0;
        addFact(FactKind::subTasks, u"check_box_outline_blank"_s,
                u"%1/%2"_s.arg(done).arg(todo.subTasks().size()));
    }
    if (!l.facts.isEmpty()) {
        y += 8;
        int x = x0;
        for (PlacedFact &fact : l.facts) {
            // The text's box as wide as it is drawn, fractions rounded up: the whole-pixel advance
            // can be a fraction short ("School" came out as "Sch…" with the row's width free).
            const int textWidth = std::min(qCeil(QFontMetricsF(factFont()).horizontalAdvance(fact.text)),
                                           columnWidth - kFactIcon - 4);
            const int factWidth = kFactIcon + 4 + textWidth;
            // The first fact of a line never wraps, however wide it is. Example: in a column from
            // 56 to 336, facts 98 wide start at 56 and 166; the third would start at 276 and end
            // at 374, so it goes to the next line.
            if (x > x0 && x + factWidth > x0 + columnWidth) {
                x = x0;
                y += factHeight + 4;
            }
            fact.iconRect = QRect(x, y + (factHeight - kFactIcon) / 2, kFactIcon, kFactIcon);
            fact.textRect = QRect(x + kFactIcon + 4, y, textWidth, factHeight);
            x += factWidth + 12;
        }
        y += factHeight;
    }

    if (!todo.subTasks().isEmpty()) {
        y += 12;
        // Each row is 4 + 22 + 4 = 30 high and the box adds 4 above and below: three sub-tasks
        // make a box of 98.
        const int rowHeight = 4 + kSubCheck + 4;
        l.subTaskBox = QRect(x0, y, columnWidth, 8 + rowHeight * int(todo.subTasks().size()));
        int rowY = y + 4;
        const int textX = x0 + 10 + kSubCheck + 8;
        const int textWidth = std::max(x0 + columnWidth - 10 - textX, 10);
        for (const SubTask &s : todo.subTasks()) {
            l.subTaskChecks.append(QRect(x0 + 10, rowY + 4, kSubCheck, kSubCheck));
            l.subTaskTitles.append(BoundedText::elided(s.title(), subTaskFont(), textWidth));
            l.subTaskTitleRects.append(QRect(textX, rowY, textWidth, rowHeight));
            rowY += rowHeight;
        }
        y = l.subTaskBox.bottom() + 1;
    }
    // The text column, the circle and the assignee column end independently; the lowest decides. A
    // one-line title without facts or assignee gives 14 + 28 + 18 = 60 where its line is no higher
    // than the circle.
    l.height = std::max({y, kTop + kCheck, assigneeBottom}) + kBottom;
    return l;
}

int TodoCard::heightFor(const Todo &todo, int width) { return layoutFor(todo, width).height; }

QColor TodoCard::dueDateColor(const Timestamp &dueDate, bool completed, const QDate &today) {
    const AppColors c = UiKit::colors();
    if (completed) return c.tertiaryLabel();
    const QDate day = dueDate.date();
    if (day < today) return UiKit::error();
    if (day == today) return c.orange();
    return c.secondaryLabel();
}

void TodoCard::setTodo(const Todo &todo) {
    const bool sameTodo = _todo && _todo->id() == todo.id();
    _todo = todo;
    setObjectName(u"todoCard_"_s + todo.id());
    if (sameTodo) {
        _check->setDone(todo.isCompleted()); // the colour change runs
    } else {
        delete _check;
        _check = new CheckCircleButton(kCheck, todo.isCompleted(), this);
        _check->setObjectName(u"todoToggle"_s);
        // A child created after its parent became visible stays hidden until it is shown
        // explicitly.
        _check->show();
        connect(_check, &QAbstractButton::clicked, this, [this] {
            if (_todo && _actions.toggleTodo) _actions.toggleTodo(_todo->id(), !_todo->isCompleted());
        });
    }

    const QList<SubTask> &subTasks = todo.subTasks();
    while (_subChecks.size() > subTasks.size()) delete _subChecks.takeLast();
    for (qsizetype i = 0; i < subTasks.size(); ++i) {
        if (i == _subChecks.size()) {
            auto *check = new CheckCircleButton(kSubCheck, subTasks.at(i).isCompleted(), this);
            check->setObjectName(u"todoSubTaskToggle"_s);
            connect(check, &QAbstractButton::clicked, this, [this, i] {
                if (!_todo || i >= _todo->subTasks().size() || !_actions.toggleSubTask) return;
                const SubTask &s = _todo->subTasks().at(i);
                _actions.toggleSubTask(s.id(), !s.isCompleted());
            });
            check->show();
            _subChecks.append(check);
        } else {
            _subChecks.at(i)->setDone(subTasks.at(i).isCompleted());
        }
        _subChecks.at(i)->setProperty("subTaskId", subTasks.at(i).id());
    }

    // The three kinds of mark are created when first needed and afterwards hidden rather than
    // deleted, so a reused card can switch between them cheaply.
    std::optional<User> member;
    const Assignee assignee = assigneeOf(todo, &member);
    if (assignee == Assignee::member) {
        if (_avatar == nullptr) {
            _avatar = new AvatarImage(member, kAvatar, this);
            _avatar->setObjectName(u"memberAvatar"_s);
        } else {
            _avatar->setUser(member);
        }
    }
    if (assignee == Assignee::everyone && _everyone == nullptr) {
        _everyone = new PersonMark(PersonMark::Kind::everyone, kAvatar, this);
    }
    if (assignee == Assignee::unknown && _unknown == nullptr) {
        _unknown = new PersonMark(PersonMark::Kind::unknown, kAvatar, this);
    }
    if (_avatar) _avatar->setVisible(assignee == Assignee::member);
    if (_everyone) _everyone->setVisible(assignee == Assignee::everyone);
    if (_unknown) _unknown->setVisible(assignee == Assignee::unknown);
    relayout();
}

// Does nothing in a left-to-right layout. Right to left, the circle at x 16 with width 28 moves to
// 400 - 16 - 28 = 356 on a card 400 wide.
QRect TodoCard::mirrored(const QRect &rect) const { return QStyle::visualRect(layoutDirection(), this->rect(), rect); }

void TodoCard::relayout() {
    // A resize can arrive before the first setTodo(); there is nothing to place yet.
    if (!_todo) return;
    _layout = layoutFor(*_todo, width());
    _check->setGeometry(mirrored(_layout.check));
    for (qsizetype i = 0; i < _subChecks.size() && i < _layout.subTaskChecks.size(); ++i) {
        _subChecks.at(i)->setGeometry(mirrored(_layout.subTaskChecks.at(i)));
    }
    // The marks share one place, since setTodo() leaves at most one of them visible.
    for (QWidget *mark : {static_cast<QWidget *>(_avatar), static_cast<QWidget *>(_everyone),
                          static_cast<QWidget *>(_unknown)}) {
        if (mark) mark->setGeometry(mirrored(_layout.assignee));
    }
    update();
}

QList<TodoCard::Fact> TodoCard::facts() const {
    QList<Fact> result;
    for (const PlacedFact &fact : _layout.facts) result.append({fact.kind, fact.text});
    return result;
}

QColor TodoCard::factColor(FactKind kind) const {
    if (kind == FactKind::dueDate && _todo && _todo->dueDate()) {
        // Today is asked for at each call, so a card repainted after midnight takes the new day's
        // colour without a new setTodo().
        return dueDateColor(*_todo->dueDate(), _todo->isCompleted(), AppClock::today());
    }
    return UiKit::colors().secondaryLabel();
}

QRect TodoCard::titleRect() const { return mirrored(_layout.title); }

void TodoCard::paintEvent(QPaintEvent *) {
    if (!_todo) return;
    const AppColors c = UiKit::colors();
    QPainter p(this);
    p.setLayoutDirection(layoutDirection());
    p.setRenderHint(QPainter::Antialiasing);

    // The card: the background colour with rounded corners and a faint shadow below.
    const QRectF box = QRectF(rect()).adjusted(2, 0, -2, -4);
    QColor shadow(0, 0, 0, 13);
    p.setPen(Qt::NoPen);
    // Three rectangles, each one pixel larger than the last, with alpha 13, 6 and 3 imitate a soft
    // edge without a blur effect.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(shadow);
        p.drawRoundedRect(box.translated(0, 2).adjusted(-i, -i + 1, i, i), 10 + i, 10 + i);
        shadow.setAlpha(shadow.alpha() / 2);
    }
    p.setBrush(c.background());
    p.drawRoundedRect(box, 10, 10);
    if (hasFocus()) {
        p.setPen(QPen(c.primary(), 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path; one pixel of inset keeps the ring within the
        // card.
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 9, 9);
    }

    const int align = Qt::AlignLeading | Qt::AlignVCenter;
    const bool done = _todo->isCompleted();
    // A copy, because strike-out must not be set on the cached font that other cards share.
    QFont title = titleFont();
    title.setStrikeOut(done);
    p.setFont(title);
    p.setPen(done ? faded(c) : c.label());
    const int lineSpacing = QFontMetrics(title).lineSpacing();
    for (qsizetype i = 0; i < _layout.titleLines.size(); ++i) {
        const QRect line(_layout.title.x(), _layout.title.y() + int(i) * lineSpacing, _layout.title.width(), lineSpacing);
        DrawnText::draw(p, QRectF(mirrored(line)), align, _layout.titleLines.at(i));
    }

    p.setFont(factFont());
    for (const PlacedFact &fact : _layout.facts) {
        const QColor color = factColor(fact.kind);
        MaterialIcon::paint(p, mirrored(fact.iconRect), fact.icon, color);
        p.setPen(color);
        DrawnText::draw(p, QRectF(mirrored(fact.textRect)), align, fact.text);
    }

    // The box stays null when there are no sub-tasks, and then no background is drawn.
    if (!_layout.subTaskBox.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.secondaryBackground());
        p.drawRoundedRect(mirrored(_layout.subTaskBox), 8, 8);
        QFont sub = subTaskFont();
        for (qsizetype i = 0; i < _layout.subTaskTitles.size() && i < _todo->subTasks().size(); ++i) {
            const bool subDone = _todo->subTasks().at(i).isCompleted();
            sub.setStrikeOut(subDone);
            p.setFont(sub);
            p.setPen(subDone ? faded(c) : c.label());
            DrawnText::draw(p, QRectF(mirrored(_layout.subTaskTitleRects.at(i))), align, _layout.subTaskTitles.at(i));
        }
    }

    if (!_layout.caption.isEmpty()) {
        p.setFont(captionFont());
        p.setPen(c.secondaryLabel());
        DrawnText::draw(p, QRectF(mirrored(_layout.captionRect)), Qt::AlignHCenter | Qt::AlignTop, _layout.caption);
    }
}

void TodoCard::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TodoCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // A change of direction does not alter the size, so no resize would move the children to the
    // other side.
    if (event->type() == QEvent::LayoutDirectionChange) relayout();
}

void TodoCard::mouseReleaseEvent(QMouseEvent *event) {
    // A click on a completion circle stays with the circle; anywhere else opens the todo.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _todo && _actions.open) {
        // Queued: opening may reload the list this card belongs to.
        QMetaObject::invokeMethod(this, [this, todo = *_todo] { _actions.open(todo); }, Qt::QueuedConnection);
    }
}

void TodoCard::keyPressEvent(QKeyEvent *event) {
    // The keyboard counterpart of a click on the card; other keys go on to QWidget.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && _todo &&
        _actions.open) {
        _actions.open(*_todo);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kivelo
