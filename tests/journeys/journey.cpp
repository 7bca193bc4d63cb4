#include "journeys/journey.h"

#include "common/user_wait.h"
#include "app/desktop_app.h"
#include "app/desktop_client.h"
#include "app/desktop_theme.h"
#include "data/service/r2_storage_service.h"
#include "design_system/app_style.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "platform/await_task.h"
#include "platform/fake_system_theme_probe.h"
#include "platform/fake_url_opener.h"
#include "foundation/core/app_clock.h"
#include "ui/layout/desktop_layout.h"
#include "ui/layout/sidebar.h"
#include "ui/layout/sidebar_item.h"
#include "widgets/date_picker.h"
#include "widgets/dialog_frame.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace kivelo::test {

namespace {

// A doubled ampersand stands for a real one and is parked as a control character while the single
// ones are removed: \"Save && E&xit\" becomes \"Save & Exit\". Removing first would lose both
// kinds.
QString withoutMnemonics(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The texts a user (or a screen reader) knows a widget by.
QStringList namesOf(const QWidget *widget) {
    // The object name comes first because describe() prints the first name that is left.
    QStringList names{widget->objectName(), widget->accessibleName(), widget->toolTip()};
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) names << withoutMnemonics(button->text());
    if (const auto *label = qobject_cast<const QLabel *>(widget)) names << withoutMnemonics(label->text());
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) names << field->text() << field->placeholderText();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(widget))
        names << text->toPlainText() << text->placeholderText();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        names << text->toPlainText() << text->placeholderText();
    // Without this, a lookup for an empty name would match nearly any widget, as few have all of
    // these texts set.
    names.removeAll(QString());
    return names;
}

// Shown and not zero-sized: on screen, or reachable by scrolling.
bool shown(const QWidget *widget) { return widget->isVisible() && widget->width() > 0 && widget->height() > 0; }

// On screen now: shown and not clipped away by a scroll area or its parents.
bool visibleToUser(const QWidget *widget) { return shown(widget) && !widget->visibleRegion().isEmpty(); }

QString describe(const QWidget *widget) {
    // Null is accepted so that a failed lookup can go straight into a message.
    if (widget == nullptr) return QStringLiteral("(nothing)");
    const QStringList names = namesOf(widget);
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                           names.isEmpty() ? QString() : names.first());
}

QString currentTestClass() {
    // No test object exists outside a running test; the fallback keeps the screenshot's file name
    // usable.
    const QObject *test = QTest::testObject();
    return test != nullptr ? QString::fromLatin1(test->metaObject()->className()) : QStringLiteral("journey");
}

// Runs `input` from inside a running event loop and lets that loop handle what it posted, as the
// client's own loop does with a click or a key: objects deleted later, queued answers and deferred
// work then come in the order a member's machine has them.
void deliverInLoop(const std::function<void()> &input) {
    QEventLoop loop;
    // The quit is queued after `input` has returned, so the loop turns once more for what the
    // input posted. An input that runs a loop of its own, such as a dialog's exec(), holds this
    // call until that loop ends.
    QTimer::singleShot(0, &loop, [&] {
        input();
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    });
    loop.exec();
}

// One notch of the mouse wheel over the middle of `viewport` (positive: up).
void wheelNotch(QWidget *viewport, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The wheel is sent a loop turn later; by then the viewport may have been deleted.
    QPointer<QWidget> target(viewport);
    deliverInLoop([&] {
        if (!target) return;
        const QPointF centre = QRectF(target->rect()).center();
        // Qt counts the wheel in eighths of a degree: 120 is 15 degrees, the usual notch. Callers
        // pass 120 to go up and -120 to go down.
        QWheelEvent wheel(centre, target->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    });
}

// Spins an event loop until `done` or the time is up.
bool spinUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is asked before the first wait, so one that already holds costs no time. After
    // that it is asked about every 10 ms, with events handled in between, and once more when the
    // time is up.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs) return done();
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Notes when the first paint that `match` accepts arrives.
class FirstPaint : public QObject {
public:
    // The clock starts here, so the object has to be built before the action it times. A filter on
    // the application sees the events of the widgets in it, including ones created later.
    explicit FirstPaint(std::function<bool(QObject *)> match) : _match(std::move(match)) {
        _clock.start();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FirstPaint() override { QCoreApplication::instance()->removeEventFilter(this); }
    qint64 at() const { return _at; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The time is taken as the paint event arrives, before the widget handles it. Once a time
        // is noted, `_match` is not called again.
        if (_at < 0 && event->type() == QEvent::Paint && _match(watched)) _at = _clock.elapsed();
        // False lets the event go on to its widget; this filter just watches.
        return false;
    }

private:
    std::function<bool(QObject *)> _match;
    QElapsedTimer _clock;
    // -1 stands for no matching paint yet.
    qint64 _at = -1;
};

} // namespace

// The variant travels as an int, the type variantRow() reads back. Japanese is not among the rows
// and has to be asked for through the constructor.
void Journey::addVariantRows() {
    QTest::addColumn<int>("variant");
    for (Variant variant : {Variant::light, Variant::dark, Variant::arabic})
        QTest::newRow(qPrintable(variantName(variant))) << static_cast<int>(variant);
}

// A test without data rows gets the light variant. One with rows must have called addVariantRows()
// in its data function, because the column is read by name and type.
Journey::Variant Journey::variantRow() {
    if (QTest::currentDataTag() == nullptr) return Variant::light;
    const int value = *static_cast<const int *>(QTest::qData("variant", qMetaTypeId<int>()));
    return static_cast<Variant>(value);
}

// These names serve as data row tags and as the last part of screenshot file names.
QString Journey::variantName(Variant variant) {
    switch (variant) {
    case Variant::light: return QStringLiteral("light");
    case Variant::dark: return QStringLiteral("dark");
    case Variant::arabic: return QStringLiteral("arabic");
    case Variant::japanese: return QStringLiteral("japanese");
    }
    return {};
}

// A backend that does not come up leaves its message in `_backendError`, and start() refuses with
// it. Between construction and start() a test can already prepare rows through sql(). The prefix
// always has four hex digits: a draw of 47 gives \"Journey 002f \".
Journey::Journey(Variant variant) : _variant(variant) {
    // A tag of its own per run, so rows of an earlier run that died early never match this one.
    _prefix = QStringLiteral("Journey %1 ")
                  .arg(QString::number(QRandomGenerator::global()->bounded(0x10000), 16).rightJustified(4, u'0'));
    _backend = std::make_unique<SignedInBackend>(&_backendError);
}

Journey::~Journey() {
    // The window and every dialog go before the services they use.
    _client.reset();
    // No event loop runs here, so objects marked with deleteLater() are deleted by hand while the
    // backend they may use still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Clean-up needs the backend, so it runs before the reset below, and is skipped if the backend
    // never came up. A failing statement is logged and the remaining ones still run.
    if (_backend && _backend->backend) {
        for (const QString &statements : std::as_const(_cleanUp)) {
            QString error;
            _backend->backend->sql(statements, &error);
            if (!error.isEmpty()) qWarning().noquote() << "Journey clean-up failed:" << error;
        }
    }
    _backend.reset();
    // The next row starts in the light theme and English, as a fresh start does.
    DesktopTheme::apply(false);
    // The other variants ran in English already, so there is no locale to put back.
    if (_variant == Variant::arabic || _variant == Variant::japanese)
        awaitTask(LocaleSettings::instance().setLocale(AppLocale::en));
    _translations.reset();
    // The default locale is process-wide and was set by start().
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

bool Journey::start() {
    if (!_backendError.isEmpty()) return fail(_backendError);
    AppStyle::install();
    // Signing in comes before the client is built, so the client opens on the dashboard, the page
    // that is timed below.
    _backend->signIn(QString::fromLatin1(kAlice), demo::kSato, demo::kAliceInSato);

    // The locale is chosen before the first screen is built, as the start-up does.
    awaitTask(LocaleSettings::instance().setLocale(_variant == Variant::arabic     ? AppLocale::ar
                                                   : _variant == Variant::japanese ? AppLocale::ja
                                                                                   : AppLocale::en));
    _translations = std::make_unique<TranslationProvider>(LocaleSettings::instance());
    QLocale::setDefault(_translations->qLocale());
    // No theme mode is stored, so the client follows the desktop's preference: dark at once.
    _systemTheme = std::make_unique<FakeSystemThemeProbe>(_variant == Variant::dark);

    DesktopClient::Services services;
    // The client gets plain pointers to objects this Journey owns, which is why the destructor
    // resets the client before them.
    services.supabase = _backend->client.get();
    services.systemTheme = _systemTheme.get();
    services.urlOpener = std::make_shared<FakeUrlOpener>();
    services.readRetry = _readRetry;
    // The time covers building the client as well as showing it.
    _launchMs = timeToPaint(
        DesktopPage::dashboard,
        [&] {
            _client = std::make_unique<DesktopClient>(std::move(services));
            // Album media goes through the stand-in's media worker on its test port.
            const QString worker = _backend->backend->env().mediaWorkerUrl;
            // Set before show(). The function holds its own copy of the address and does not refer
            // back to the backend's settings.
            _client->container().read(r2StorageServiceProvider)->setBaseUrlSource([worker] { return worker; });
            _client->show();
            return true;
        },
        [this] { return layout() != nullptr && currentPage() != nullptr; }, QStringLiteral("the desktop after signing in"));
    // timeToPaint() has logged the reason already.
    if (_launchMs < 0) return false;
    // The first paint can come before the household is loaded; tests may count on a current group
    // once start() has returned true.
    return waitUntil([this] { return layout()->currentGroup().has_value(); }, QStringLiteral("the household's name"));
}

QDate Journey::today() { return AppClock::today(); }

void Journey::turnWheel(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers) {
    wheelNotch(widget, delta, modifiers);
}

QString Journey::nowSql(qint64 secs) {
    // The result is a quoted and cast literal, to be put into a statement without further quotes.
    // Negative seconds lie in the past: nowSql(-3600) is an hour ago by the app's clock.
    return QStringLiteral("'%1'::timestamptz").arg(AppClock::nowUtc().addSecs(secs).toString(Qt::ISODateWithMs));
}

// Null before start() and once the client is gone; the lookups built on it then find nothing.
QWidget *Journey::window() const { return _client ? _client->root() : nullptr; }

// Asked anew on each call because the root can change its screen. Null too while the current
// screen is something other than the desktop layout.
DesktopLayout *Journey::layout() const {
    return _client ? qobject_cast<DesktopLayout *>(_client->root()->currentScreen()) : nullptr;
}

QWidget *Journey::currentPage() const {
    DesktopLayout *desktop = layout();
    return desktop != nullptr ? desktop->currentPageWidget() : nullptr;
}

// Decides where lookups search: an open pop-up first, then the dialog on top, then the whole
// window. Widgets behind a dialog are thus not found, just as a member could not use them.
QWidget *Journey::userScope() const {
    if (QWidget *popup = QApplication::activePopupWidget()) return popup;
    QWidget *top = window();
    if (top == nullptr) return nullptr;
    // Frames are children of the window; the one opened last lies on top.
    DialogFrame *upmost = nullptr;
    // Below any order a frame without the property can have, since that reads as 0. With visible
    // frames of order 1 and 2 and a hidden one of order 3, the frame of order 2 is taken.
    int upmostOrder = -1;
    for (DialogFrame *frame : top->findChildren<DialogFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        const int order = frame->property("kiveloOpenOrder").toInt();
        if (frame->isVisible() && order > upmostOrder) {
            upmost = frame;
            upmostOrder = order;
        }
    }
    return upmost != nullptr ? static_cast<QWidget *>(upmost) : top;
}

// A name has to match in full, against any of the texts from namesOf(). Widgets scrolled out of
// view count as well, since click() scrolls to them.
QList<QWidget *> Journey::findAll(const QString &name) const {
    QList<QWidget *> found;
    QWidget *scope = userScope();
    if (scope == nullptr) return found;
    QList<QWidget *> candidates{scope};
    candidates += scope->findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(candidates)) {
        if (namesOf(widget).contains(name) && shown(widget)) found.append(widget);
    }
    return found;
}

// Where several widgets share a name, the first in the order of the widget tree is returned;
// findAll() tells whether there are more.
QWidget *Journey::find(const QString &name) const {
    const QList<QWidget *> found = findAll(name);
    return found.isEmpty() ? nullptr : found.first();
}

// Searches below `within` regardless of what is open on top, and does not test `within` itself.
QWidget *Journey::findInside(QWidget *within, const QString &name) const {
    if (within == nullptr) return nullptr;
    for (QWidget *widget : within->findChildren<QWidget *>()) {
        if (namesOf(widget).contains(name) && shown(widget)) return widget;
    }
    return nullptr;
}

// The widget itself counts as the first candidate, and the object name alone is compared.
QWidget *Journey::enclosing(QWidget *widget, const QString &objectName) {
    for (QWidget *up = widget; up != nullptr; up = up->parentWidget()) {
        if (up->objectName() == objectName) return up;
    }
    return nullptr;
}

QWidget *Journey::waitFind(const QString &name, int timeoutMs) {
    QWidget *found = nullptr;
    QElapsedTimer clock;
    clock.start();
    // Starting at 0 puts the first scrolling search 1.5 s after the call; quick lookups leave the
    // lists where they are.
    qint64 lastScroll = 0;
    waitUntil(
        [&] {
            if ((found = find(name)) != nullptr) return true;
            // Not there after a moment: a member scrolls the lists to look for it.
            if (clock.elapsed() - lastScroll > 1500) {
                // Noted before the search, because that runs event loops of its own and can take
                // long.
                lastScroll = clock.elapsed();
                found = scrollToFind(name);
            }
            return found != nullptr;
        },
        QStringLiteral("\"%1\" to be shown").arg(name), timeoutMs);
    return found;
}

// Takes the scroll areas on screen one by one, goes to the top and then down notch by notch,
// looking after each. This reaches rows that get a widget only when scrolled to. An area without a
// match is left where the search ended.
QWidget *Journey::scrollToFind(const QString &name) {
    QWidget *scope = userScope();
    if (scope == nullptr) return nullptr;
    for (QAbstractScrollArea *area : scope->findChildren<QAbstractScrollArea *>()) {
        if (!visibleToUser(area)) continue;
        QScrollBar *bar = area->verticalScrollBar();
        if (bar->maximum() <= bar->minimum()) continue;
        for (int step = 0; step < 200 && bar->value() > bar->minimum(); ++step) wheelNotch(area->viewport(), 120);
        for (int step = 0; step < 400; ++step) {
            if (QWidget *found = find(name)) return found;
            const int before = bar->value();
            wheelNotch(area->viewport(), -120);
            // The bar did not move: the end is reached.
            if (bar->value() == before) break;
        }
        if (QWidget *found = find(name)) return found;
    }
    return nullptr;
}

// Unlike find(), this searches the whole window, so a widget behind an open dialog counts as
// shown.
bool Journey::isShown(const QString &name) const {
    QWidget *top = window();
    if (top == nullptr) return false;
    const QList<QWidget *> all = top->findChildren<QWidget *>();
    return std::any_of(all.begin(), all.end(),
                       [&](QWidget *widget) { return namesOf(widget).contains(name) && shown(widget); });
}

bool Journey::waitShown(const QString &name, int timeoutMs) {
    return waitUntil([&] { return isShown(name); }, QStringLiteral("\"%1\" to be shown").arg(name), timeoutMs);
}

// Also true at once when there is no window, because isShown() is false then.
bool Journey::waitGone(const QString &name, int timeoutMs) {
    return waitUntil([&] { return !isShown(name); }, QStringLiteral("\"%1\" to go").arg(name), timeoutMs);
}

// `done` runs many times, so it has to bear repetition. `what` completes the logged sentence
// \"waited 5000 ms for ...\".
bool Journey::waitUntil(const std::function<bool()> &done, const QString &what, int timeoutMs) {
    if (spinUntil(done, timeoutMs)) return true;
    return fail(QStringLiteral("waited %1 ms for %2").arg(timeoutMs).arg(what));
}

// Empty for a widget that is not found, for one of another kind and for one without text, so
// callers waiting for a text need no separate lookup. Ampersands that mark shortcuts are removed
// for buttons but kept for labels.
QString Journey::textOf(const QString &name) const {
    QWidget *widget = find(name);
    if (const auto *button = qobject_cast<QAbstractButton *>(widget)) return withoutMnemonics(button->text());
    if (const auto *label = qobject_cast<QLabel *>(widget)) return label->text();
    if (const auto *field = qobject_cast<QLineEdit *>(widget)) return field->text();
    if (const auto *text = qobject_cast<QPlainTextEdit *>(widget)) return text->toPlainText();
    if (const auto *text = qobject_cast<QTextEdit *>(widget)) return text->toPlainText();
    return {};
}

bool Journey::reachable(QWidget *widget, QPoint at) const {
    // A member waits for a greyed button or a row still sliding in.
    QPointer<QWidget> guard(widget);
    spinUntil([&] { return !guard || (visibleToUser(guard) && guard->isEnabled()); }, kWaitMs);
    // Events ran during the wait, so the plain pointer may be used again only after this check.
    if (!guard) return fail(QStringLiteral("the widget went away before the click"));
    if (!visibleToUser(widget)) return fail(QStringLiteral("%1 is not visible").arg(describe(widget)));
    if (!widget->isEnabled()) return fail(QStringLiteral("%1 is disabled").arg(describe(widget)));
    if (!widget->rect().contains(at))
        return fail(QStringLiteral("(%1, %2) is outside %3").arg(at.x()).arg(at.y()).arg(describe(widget)));
    // What lies under the pointer there: the widget itself or one of its children, not a dialog or
    // overlay above it.
    QWidget *top = widget->window();
    QWidget *hit = top->childAt(widget->mapTo(top, at));
    // childAt() gives null where no child lies, which leaves the window itself under the pointer.
    if (hit == nullptr) hit = top;
    // A child counts as the widget, for example a label inside a clickable row.
    if (hit != widget && !widget->isAncestorOf(hit))
        return fail(QStringLiteral("%1 is covered by %2").arg(describe(widget), describe(hit)));
    return true;
}

bool Journey::scrollIntoView(QWidget *widget) {
    // Goes outwards through the parents, so an inner list is scrolled before the page that holds
    // it.
    for (QWidget *up = widget->parentWidget(); up != nullptr; up = up->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        // A widget can sit in an area's frame without being part of the scrolled content;
        // scrolling would not move it.
        if (area == nullptr || !area->viewport()->isAncestorOf(widget)) continue;
        QWidget *viewport = area->viewport();
        for (int step = 0; step < 100; ++step) {
            const QRect shown = viewport->rect();
            const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            int delta = 0;
            // In a viewport 400 high, a widget from 500 to 539 needs notches down. The condition
            // on the top ends the way down for a widget taller than the viewport, whose bottom
            // cannot fit.
            if (at.top() < shown.top()) delta = 120;
            else if (at.bottom() > shown.bottom() && at.top() > shown.top()) delta = -120;
            if (delta == 0) break;
            QScrollBar *bar = area->verticalScrollBar();
            const int before = bar->value();
            wheelNotch(viewport, delta);
            if (bar->value() == before) break;
        }
        // Sideways too (a tool strip wider than its pane), as a sideways wheel turns it; right to
        // left the bar runs the other way, so the direction follows what brings the widget closer.
        int sign = 1;
        for (int step = 0; step < 100; ++step) {
            const QRect shown = viewport->rect();
            const QRect at(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            // How far the widget sticks out sideways, 0 when it fits. With a viewport 300 wide,
            // its last column being 299, a widget from 340 to 379 gives 80.
            const auto distance = [&] {
                const QRect now(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
                return now.left() < shown.left() ? shown.left() - now.left()
                       : now.right() > shown.right() ? now.right() - shown.right() : 0;
            };
            const int away = distance();
            if (away == 0) break;
            const int delta = sign * (at.left() < shown.left() ? 120 : -120);
            QScrollBar *bar = area->horizontalScrollBar();
            const int before = bar->value();
            const QPointF centre = QRectF(shown).center();
            QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(delta, 0), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            // The bar and the widget's position are compared next, so pending events have to be
            // handled first.
            QCoreApplication::processEvents();
            if (bar->value() == before || distance() > away) {
                // At the end of the bar or moving away: the other way, once.
                if (sign < 0) break;
                sign = -1;
            }
        }
    }
    // True whatever was achieved: click() leaves the verdict to reachable().
    return true;
}

bool Journey::click(QWidget *widget, QPoint at) {
    if (widget == nullptr) return fail(QStringLiteral("nothing to click"));
    // (-1, -1) stands for the middle of the widget.
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    scrollIntoView(widget);
    if (!reachable(widget, at)) return false;
    QPointer<QWidget> target(widget);
    bool pressed = false;
    deliverInLoop([&] {
        if (target) QTest::mouseMove(target, at);
        // Asked again because the mouse move alone can make the client delete the widget.
        if (!target) return;
        // Set before the click, since a click that deletes its own widget, such as one closing a
        // dialog, did arrive.
        pressed = true;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    });
    // Work queued before the click may have replaced the widget: the click went nowhere.
    if (!pressed) return fail(QStringLiteral("the widget went away before the click"));
    return true;
}

bool Journey::click(const QString &name) {
    QWidget *widget = waitFind(name);
    // waitFind() has already reported a missing widget, so null is not reported a second time.
    return widget != nullptr && click(widget);
}

// Does not scroll as click() does: the widget has to be on screen, or come there within the wait
// in reachable().
bool Journey::doubleClick(QWidget *widget, QPoint at) {
    if (widget == nullptr) return fail(QStringLiteral("nothing to double-click"));
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    if (!reachable(widget, at)) return false;
    QPointer<QWidget> target(widget);
    deliverInLoop([&] {
        if (target) QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
    });
    return true;
}

bool Journey::typeInto(const QString &name, const QString &text) {
    QWidget *field = waitFind(name);
    return field != nullptr && typeInto(field, text);
}

bool Journey::typeInto(QWidget *field, const QString &text) {
    if (!click(field)) return false;
    // Focus may land on an editor inside the field instead of the field itself.
    if (!waitUntil([field] { return field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()); },
                   QStringLiteral("the keyboard focus in %1").arg(describe(field))))
        return false;
    // Selecting everything makes the typed text replace the old content. An empty `text` sends no
    // keys, so a text field passes the check below only if it was empty before.
    if (!press(Qt::Key_A, Qt::ControlModifier)) return false;
    if (!type(text)) return false;
    // What the field holds now is what the member sees: exactly the typed text.
    QPointer<QWidget> guard(field);
    QString holds;
    const bool same = spinUntil(
        [&] {
            if (!guard) return false;
            if (auto *line = qobject_cast<QLineEdit *>(guard.data())) holds = line->text();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(guard.data())) holds = plain->toPlainText();
            else if (auto *rich = qobject_cast<QTextEdit *>(guard.data())) holds = rich->toPlainText();
            else return true;
            // Formatting or shortening done by the field counts as a failure here. Widgets other
            // than the three editors are not compared.
            return holds == text;
        },
        1000);
    return same || fail(QStringLiteral("%1 holds \"%2\" after typing \"%3\"").arg(describe(field), holds, text));
}

// Types at the cursor of the widget that has the focus and clears nothing; typeInto() is the one
// that replaces.
bool Journey::type(const QString &text) {
    QWidget *focused = QApplication::focusWidget();
    if (focused == nullptr) return fail(QStringLiteral("no widget has the keyboard focus to type \"%1\"").arg(text));
    QPointer<QWidget> target(focused);
    deliverInLoop([&] {
        if (target) QTest::keyClicks(target, text);
    });
    return true;
}

bool Journey::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // An open pop-up menu takes the keys, as it does from the keyboard.
    QWidget *focused = QApplication::activePopupWidget();
    // Inside the pop-up, the widget holding its focus comes before the pop-up itself. Without a
    // pop-up the key goes to the focused widget, and failing that to the dialog or window on top.
    if (focused != nullptr && focused->focusWidget() != nullptr) focused = focused->focusWidget();
    if (focused == nullptr) focused = QApplication::focusWidget();
    if (focused == nullptr) focused = userScope();
    if (focused == nullptr) return fail(QStringLiteral("no window to press a key in"));
    QPointer<QWidget> target(focused);
    deliverInLoop([&] {
        if (target) QTest::keyClick(target, key, modifiers);
    });
    return true;
}

// Tabs are found by their visible text without shortcut marks, so `text` has to be in the language
// of the variant.
bool Journey::clickTab(const QString &text) {
    QTabBar *bar = nullptr;
    int index = -1;
    waitUntil(
        [&] {
            QWidget *scope = userScope();
            if (scope == nullptr) return false;
            for (QTabBar *candidate : scope->findChildren<QTabBar *>()) {
                if (!shown(candidate)) continue;
                for (int i = 0; i < candidate->count(); ++i) {
                    if (withoutMnemonics(candidate->tabText(i)) == text) {
                        bar = candidate;
                        index = i;
                        return true;
                    }
                }
            }
            return false;
        },
        QStringLiteral("a tab \"%1\"").arg(text));
    if (bar == nullptr) return false;
    // A tab is a rectangle of the bar and no widget of its own, so the bar is clicked at that
    // point.
    if (!click(bar, bar->tabRect(index).center())) return false;
    return waitUntil([&] { return bar->currentIndex() == index; }, QStringLiteral("the tab \"%1\" to open").arg(text));
}

bool Journey::pickDay(const QDate &day) {
    auto *dialog = qobject_cast<DatePickerDialog *>(userScope());
    if (dialog == nullptr) return fail(QStringLiteral("no date picker is open on top"));
    DatePicker *picker = dialog->picker();
    // The picker's month is compared as the first day of that month.
    const QDate month(day.year(), day.month(), 1);
    for (int steps = 0; picker->shownMonth() != month; ++steps) {
        // Bounds the walk at about 20 years of months, so a picker that stops moving ends in a
        // failure and not in an endless loop.
        if (steps > 240) return fail(QStringLiteral("the picker never showed %1").arg(month.toString(Qt::ISODate)));
        const bool forward = picker->shownMonth() < month;
        // The arrows and days are areas of the one picker widget, so they are clicked by position,
        // and the rectangle is asked for anew after each step.
        if (!click(picker, (forward ? picker->nextMonthRect() : picker->previousMonthRect()).center())) return false;
    }
    const QRect cell = picker->dayRect(day);
    if (cell.isEmpty()) return fail(QStringLiteral("%1 is not in the picker's grid").arg(day.toString(Qt::ISODate)));
    return click(picker, cell.center());
}

bool Journey::openPage(DesktopPage page) {
    DesktopLayout *desktop = layout();
    if (desktop == nullptr) return fail(QStringLiteral("the desktop is not shown"));
    // The entry as the user reads it in the sidebar, in the current language.
    const QString label = DesktopSidebar::pageLabel(page);
    SidebarItem *entry = nullptr;
    for (SidebarItem *item : desktop->sidebar()->findChildren<SidebarItem *>()) {
        if (item->accessibleName() == label && shown(item)) entry = item;
    }
    if (entry == nullptr) return fail(QStringLiteral("no sidebar entry \"%1\"").arg(label));
    // Created before the click, so that the click's own work is part of the measured wait.
    UserWait wait(window());
    // Cleared first, so a failure does not leave the figures of an earlier page behind.
    _lastPageWait = {};
    _lastPageMs = timeToPaint(
        page, [&] { return click(entry); },
        [&] {
            DesktopLayout *now = layout();
            return now != nullptr && now->currentPage() == page && now->currentPageWidget() != nullptr &&
                   now->currentPageWidget()->isVisible();
        },
        QStringLiteral("the page \"%1\"").arg(label));
    if (_lastPageMs < 0) return false;
    // Its first paint is often its loading view: the member waits until the page shows its data.
    const UserWait::Figures settled = wait.until(
        [&] {
            DesktopLayout *now = layout();
            QWidget *shown = now != nullptr && now->currentPage() == page ? now->currentPageWidget() : nullptr;
            return shown != nullptr && shown->isVisible() && !showsLoading(shown);
        },
        kWaitMs);
    // These figures are recorded and logged but not judged: true means that the page opened and
    // painted. A test that needs certain data has to wait for it.
    _lastPageWait = {settled.settledMs, settled.longestBlockMs};
    qInfo("wait: page %s: click to first paint %lld ms, to settled (no loading view, painted) %.0f ms, longest block "
          "%.0f ms",
          qPrintable(desktopPageName(page)), _lastPageMs, settled.settledMs, settled.longestBlockMs);
    return true;
}

Journey::Wait Journey::measure(const QString &step, const std::function<bool()> &input,
                               const std::function<bool()> &settled, int timeoutMs) {
    // The measurement starts before the input, so the time the input takes is included. If the
    // input fails, empty figures come back after the failure is logged.
    UserWait wait(window());
    if (!input()) {
        fail(QStringLiteral("the input of \"%1\"").arg(step));
        return {};
    }
    const UserWait::Figures figures = wait.until(settled, timeoutMs);
    qInfo("wait: %s: input to settled %.0f ms, longest block %.0f ms", qPrintable(step), figures.settledMs,
          figures.longestBlockMs);
    return {figures.settledMs, figures.longestBlockMs};
}

qint64 Journey::timeToPaint(DesktopPage page, const std::function<bool()> &action, const std::function<bool()> &done,
                            const QString &what) {
    // Watches from before the action. Layout and page are looked up at each paint because the
    // action may be what creates them.
    FirstPaint paint([this, page](QObject *watched) {
        DesktopLayout *now = layout();
        // Other objects can receive paint events too; the cast below needs a widget.
        if (now == nullptr || now->currentPage() != page || !watched->isWidgetType()) return false;
        QWidget *shownPage = now->currentPageWidget();
        auto *widget = static_cast<QWidget *>(watched);
        return shownPage != nullptr && (widget == shownPage || shownPage->isAncestorOf(widget));
    });
    if (!action()) return -1;
    // `done` is awaited first, then the paint. The value returned is the moment of the first
    // matching paint, which may lie well before `done` came true.
    if (!waitUntil(done, what, 20000)) return -1;
    if (!waitUntil([&] { return paint.at() >= 0; }, QStringLiteral("%1 to be painted").arg(what))) return -1;
    return paint.at();
}

qint64 Journey::residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // \"VmRSS:\" is 6 characters long; from \"VmRSS: 123456 kB\" the number 123456 is left.
        // Where this file or line does not exist, the result is -1.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QString Journey::sql(const QString &statements) { return _backend->sql(statements); }

QJsonArray Journey::stored(const QString &restPath) {
    const auto reply = _backend->backend->service("GET", restPath);
    // An empty array can mean no rows or a failed read; the warning in the log tells them apart.
    if (reply.status != 200) {
        qWarning().noquote() << "Journey read failed:" << reply.status << reply.body;
        return {};
    }
    return reply.json().array();
}

bool Journey::waitStored(const QString &statement, const QString &expected, int timeoutMs) {
    QString last;
    // The statement runs again at each poll, with events handled in between so that the client can
    // finish its write. The answer is compared as text, and the last one goes into the message.
    if (spinUntil([&] { return (last = sql(statement)) == expected; }, timeoutMs)) return true;
    return fail(QStringLiteral("the stand-in gave \"%1\", not \"%2\", for: %3").arg(last, expected, statement));
}

void Journey::screenshot(const QString &name) {
    const QString dir = qEnvironmentVariable("KIVELO_SCREENSHOT_DIR");
    QWidget *top = window();
    // Does nothing unless the variable names a folder and the window exists, so tests can call
    // this at any step.
    if (dir.isEmpty() || top == nullptr) return;
    const QString folder = dir + QStringLiteral("/journeys");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    // Gives names like \"HouseholdJourney-expense_form-dark.png\"; a second picture of the same
    // name replaces the first. Pop-ups that are windows of their own are not in the picture.
    top->grab().save(QStringLiteral("%1/%2-%3-%4.png").arg(folder, currentTestClass(), name, variantName(_variant)));
}

// Returns false so that a step can end with `return fail(...)`. It is const because const steps
// such as reachable() use it; the counter numbers the pictures, so a later failure in the same
// journey does not replace an earlier one.
bool Journey::fail(const QString &why) const {
    qWarning().noquote() << "Journey step failed:" << why;
    // What the member saw when it went wrong.
    const_cast<Journey *>(this)->screenshot(QStringLiteral("failed-%1").arg(++const_cast<Journey *>(this)->_failures));
    return false;
}

} // namespace kivelo::test
