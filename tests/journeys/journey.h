#pragma once

// User journeys: the whole client as src/app assembles it (root, layout, every page through the
// same page table as main.cpp), signed in against the stand-in as alice in the Sato family with the
// household saved, so it starts at the desktop. A journey drives it only as a user does: it finds
// widgets by what the user sees (visible text, accessible name or object name), clicks them with
// mouse events on the widget under the pointer, types keys into the focused widget, and then
// checks what is shown and what the stand-in stored.
//
//   class ShoppingJourney : public QObject {
//       Q_OBJECT
//   private slots:
//       void addItem_data() { Journey::addVariantRows(); }
//       void addItem() {
//           Journey journey(Journey::variantRow());       // skips without the stand-in
//           QVERIFY(journey.start());
//           QVERIFY(journey.openPage(DesktopPage::shopping));
//           QVERIFY(journey.click(u"shoppingAddButton"_s));
//           QVERIFY(journey.typeInto(u"shoppingItemField"_s, u"Journey milk"_s));
//           QVERIFY(journey.press(Qt::Key_Return));
//           QVERIFY(journey.waitShown(u"Journey milk"_s));
//           QCOMPARE(journey.sql(u"select count(*) from ... where name = 'Journey milk'"_s), u"1"_s);
//           journey.screenshot(u"added"_s);
//       }
//   };
//
// Every step returns false (and logs why) when the user could not do it: the widget is missing,
// hidden, disabled or covered by something else. Wrap steps in QVERIFY. Where a step needs a
// widget's place, find() returns it (null when absent).
//
// Finding looks only where the user can look: the top-most open dialog of the window when one is
// open (or an open pop-up menu), otherwise the window; hidden widgets never match, widgets scrolled
// out of view do (click() turns the wheel until they are in view). A name matches exactly, after
// mnemonic ampersands are dropped, against: the object name, the accessible name, a button's text,
// a label's text, a field's text or placeholder, and the tooltip. Painted rows without child widgets
// are found by their object name (often "<kind>_<record id>") or accessible name.
//
// Timing: start() and openPage() note how long the member waited until the page's first paint
// (launchMs(), lastPageMs()); openPage() also notes, and prints, how long until the page settled
// (no loading view left, painted) and the longest time the window could not paint or take input
// meanwhile (lastPageWait()); measure() does the same for any step. residentKiB() gives the
// process's resident memory.
//
// Variants: addVariantRows() adds the rows "light", "dark" and "arabic" (column "variant"); the
// journey then runs in that theme and locale. Screenshots go to
// $KIVELO_SCREENSHOT_DIR/journeys/<class>-<name>-<variant>.png.
//
// Leaving the stand-in as found: rows a journey makes carry a title starting with prefix()
// ("Journey " plus a run tag), and atEnd(sql) registers SQL that runs when the journey ends, pass
// or fail (for example a delete of rows whose title starts with the prefix).

#include "common/demo_ids.h"
#include "common/signed_in_backend.h"
#include "reactive/retry_policy.h"
#include "state/navigation_state.h"
#include "ui/layout/desktop_layout.h"

#include <QDate>
#include <QJsonArray>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <memory>

class QWidget;

namespace kivelo {

class DesktopClient;
class FakeSystemThemeProbe;
class TranslationProvider;

namespace test {

class Journey {
public:
    // Japanese is not among the rows every journey runs in; a journey about texts asks for it.
    enum class Variant { light, dark, arabic, japanese };

    // Rows "light", "dark" and "arabic" in a column "variant" (call from a test's _data()).
    static void addVariantRows();
    // The current row's variant (light outside a data-driven test).
    static Variant variantRow();
    static QString variantName(Variant variant);

    explicit Journey(Variant variant = Variant::light);
    ~Journey();
    Journey(const Journey &) = delete;
    Journey &operator=(const Journey &) = delete;

    Variant variant() const { return _variant; }
    // Empty when the stand-in is there; start() fails with this text otherwise.
    QString backendError() const { return _backendError; }

    // Before start(): how the client retries failed reads (the standard backoff otherwise).
    void setReadRetry(RetryPolicy retry) { _readRetry = retry; }

    // Signs in, builds the client, shows it and waits for the desktop with its first page (the
    // dashboard). The variant's theme and locale are in force before the first paint.
    bool start();

    // Today in the client's time zone (the one its screens and the stand-in's rows use).
    static QDate today();
    // The client's now, `secs` later, as an SQL timestamptz text: a row a test writes "now" must be
    // on the client's clock, which a test run may move days away from the real clock of the SQL's
    // now() and current_date.
    static QString nowSql(qint64 secs = 0);

    // --- what is on screen ---------------------------------------------------------------------
    QWidget *window() const;
    DesktopLayout *layout() const;
    // The page widget shown now (null before start()).
    QWidget *currentPage() const;
    // Where the user looks now: the top-most open dialog, an open pop-up menu, or the window.
    QWidget *userScope() const;
    // The first visible widget in the user's scope that matches `name` (see above); null if none.
    QWidget *find(const QString &name) const;
    template <typename T>
    T *find(const QString &name) const { return qobject_cast<T *>(find(name)); }
    // Every visible widget in the user's scope that matches.
    QList<QWidget *> findAll(const QString &name) const;
    // The first visible widget inside `within` that matches `name`, and the nearest ancestor of
    // `widget` with this object name (a row around a title the user sees); null when none.
    QWidget *findInside(QWidget *within, const QString &name) const;
    static QWidget *enclosing(QWidget *widget, const QString &objectName);
    // Turns the wheel over each list in the user's scope, top to bottom, until find(name) gives a
    // widget (rows of long lists are built only when they come into view); null if none does.
    QWidget *scrollToFind(const QString &name);
    // Waits until find(name) gives a widget, scrolling the lists after a moment; null after
    // `timeoutMs`.
    QWidget *waitFind(const QString &name, int timeoutMs = kWaitMs);
    // Whether a visible widget in the whole window (dialogs included) shows exactly this text.
    bool isShown(const QString &name) const;
    bool waitShown(const QString &name, int timeoutMs = kWaitMs);
    bool waitGone(const QString &name, int timeoutMs = kWaitMs);
    // Waits until `done` is true; logs `what` when it never is.
    bool waitUntil(const std::function<bool()> &done, const QString &what, int timeoutMs = kWaitMs);
    // The visible text of a label, button or field found by `name` (empty when there is none).
    QString textOf(const QString &name) const;

    // --- input ---------------------------------------------------------------------------------
    // A left click (press and release) at the middle of the widget, or at `at` inside it. Fails
    // when the widget is hidden, disabled or covered there by a widget outside it.
    bool click(QWidget *widget, QPoint at = {-1, -1});
    bool click(const QString &name);
    // Turns the mouse wheel over each scroll area around the widget until it is in view (click()
    // does this first, as a user scrolls to what they want to click).
    bool scrollIntoView(QWidget *widget);
    // One notch of the mouse wheel over the middle of `widget` (positive: up), with `modifiers`
    // held (Shift turns a calendar sideways).
    void turnWheel(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool doubleClick(QWidget *widget, QPoint at = {-1, -1});
    // Clicks the field (which takes the focus), selects all it holds and types `text`.
    bool typeInto(const QString &name, const QString &text);
    bool typeInto(QWidget *field, const QString &text);
    // Types into the widget that has the keyboard focus.
    bool type(const QString &text);
    // One key with modifiers to the widget with the keyboard focus, an open pop-up menu first (Enter,
    // Esc, Ctrl+B, ...).
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Clicks the tab showing `text` on a visible tab bar in the user's scope.
    bool clickTab(const QString &text);
    // In the open date picker: clicks the month arrows until the day's month shows, then the day.
    bool pickDay(const QDate &day);
    // Clicks the page's entry in the sidebar (found by its label in the current language) and
    // waits until that page is shown.
    bool openPage(DesktopPage page);

    // --- what the stand-in stored --------------------------------------------------------------
    // SQL as the superuser; its output unaligned, tuples only (fails the process on an error).
    QString sql(const QString &statements);
    // A REST read with the tests' service key (row-level security off), e.g.
    // "/rest/v1/todos?select=id,title&title=eq.Journey%20x"; empty on failure.
    QJsonArray stored(const QString &restPath);
    // Waits until `statement` gives `expected` (a write the client sends after the click).
    bool waitStored(const QString &statement, const QString &expected, int timeoutMs = kWaitMs);
    // "Journey <tag> ": the start of every title this journey makes.
    QString prefix() const { return _prefix; }
    // SQL run when the journey ends, in the order given.
    void atEnd(const QString &statements) { _cleanUp.append(statements); }

    // --- what the user waits for ---------------------------------------------------------------
    // From an input to its new state painted, and the longest event-loop block meanwhile (ms; -1
    // when the state was not painted in time).
    struct Wait {
        double settledMs = -1;
        double longestBlockMs = -1;
    };
    // Runs `input` (false: the step failed) and waits until `settled` holds and is painted; prints
    // "wait: <step>: input to settled ... ms, longest block ... ms". A step that never settles
    // gives settledMs -1 (printed, not a failure: the journey's own checks decide).
    Wait measure(const QString &step, const std::function<bool()> &input, const std::function<bool()> &settled,
                 int timeoutMs = kWaitMs);
    // The last openPage(): the click to the page shown with no loading view left, painted.
    Wait lastPageWait() const { return _lastPageWait; }
    // Milliseconds from building the client to the first paint of the dashboard (start()), and
    // from the last openPage() click to the first paint of that page; -1 before either.
    qint64 launchMs() const { return _launchMs; }
    qint64 lastPageMs() const { return _lastPageMs; }
    // This process's resident memory (VmRSS) in KiB.
    static qint64 residentKiB();

    // --- pictures ------------------------------------------------------------------------------
    // Saves the window (dialogs included) after pending paints as <class>-<name>-<variant>.png.
    void screenshot(const QString &name);

    // The ceiling of every wait: waits end as soon as what they wait for happens, so the ceiling
    // only needs to outlast a save whose requests queue behind a fully loaded machine (8 s ran
    // out while a weekly event's and a redemption's requests were still in flight).
    static constexpr int kWaitMs = 30000;
    static constexpr const char *kAlice = "alice@kivelo.test";

private:
    bool fail(const QString &why) const;
    bool reachable(QWidget *widget, QPoint at) const;

    // Milliseconds until the first paint of the shown page (or a widget inside it) that is
    // `page`, while `action` runs and `done` is waited for; -1 when none came.
    qint64 timeToPaint(DesktopPage page, const std::function<bool()> &action, const std::function<bool()> &done,
                       const QString &what);

    Variant _variant;
    qint64 _launchMs = -1;
    int _failures = 0;
    qint64 _lastPageMs = -1;
    Wait _lastPageWait;
    QString _backendError;
    QString _prefix;
    QStringList _cleanUp;
    RetryPolicy _readRetry = RetryPolicy::standard();
    std::unique_ptr<SignedInBackend> _backend;
    std::unique_ptr<FakeSystemThemeProbe> _systemTheme;
    std::unique_ptr<TranslationProvider> _translations;
    std::unique_ptr<DesktopClient> _client;
};

} // namespace test
} // namespace kivelo
