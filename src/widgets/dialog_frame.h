#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include <functional>

class QVBoxLayout;

namespace kivelo {

// The one frame every dialog of the client uses: a card with a border and a shadow, centred over
// a dimming layer that we draw ourselves inside the parent's window (a child of that window, not
// a window of its own, so it needs no compositor and never gets a second title bar).
// - Escape or a click on the dimmed layer dismiss it (reject()) unless it is non-dismissible, or
//   the owner reports unsaved input (then only its own buttons close it).
// - Enter never clicks a button by itself: no push button inside is a default button. Enter runs
//   the dialog's main action (setMainAction) unless the focus is on a button (Enter presses that
//   one), in a multi-line field (a new line) or in a field with an Enter action of its own
//   (setOwnsEnter); without a main action, Enter in a field does only what that field does.
// - Tab and Shift+Tab stay inside the dialog; the first field takes the focus when none was
//   given, and the focus goes back where it was when the dialog closes.
// - The card keeps its width when the window allows and never grows past the window: content
//   that may be taller belongs in a scroll area inside the card. It stays centred, except
//   that content growing under the pointer grows the card downwards (its top, and the control
//   just clicked, stay put), moving up only as far as the window needs.
// With a parent it deletes itself once closed, after its answer reached whoever waits for it
// (finished, also through a queued connection or a coroutine); without one it is a plain frameless window the
// size of its card that its owner deletes (tests, previews).
// Subclasses fill card() through cardLayout().
class DialogFrame : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWindowMargin = 24;

  DialogFrame(int cardWidth, QWidget* parent, int cornerRadius = 12);

  QWidget* card() const { return _card; }
  QVBoxLayout* cardLayout() const { return _cardLayout; }
  // The card never grows past this height (nor past the window).
  void setCardMaximumHeight(int height) { _cardMaximumHeight = height; }
  void setDismissible(bool dismissible) { _dismissible = dismissible; }
  bool isDismissible() const { return _dismissible; }
  // While this says true, Escape and a click outside leave the dialog open.
  void setUnsavedInputCheck(std::function<bool()> check) { _unsavedInput = std::move(check); }
  // The button Enter presses (Add, Save, Create); it must be a descendant of the dialog.
  void setMainAction(QAbstractButton* button) { _mainAction = button; }
  QAbstractButton* mainAction() const { return _mainAction; }
  // A small dialog (a name, a folder, a choice): Escape cancels it like its Cancel button even
  // with typed input, which takes a moment to type again; a click outside still leaves it open.
  void setEscapeCancels(bool cancels) { _escapeCancels = cancels; }
  // Marks a single-line field whose Enter has an action of its own (add a row, move on to the next
  // field): the main action does not run with it.
  static void setOwnsEnter(QWidget* field);

  // A square close button with a cross icon.
  static QWidget* closeButton(QWidget* parent, std::function<void()> onPressed, int iconSize = 20);

  // Escape and a click outside end here.
  void requestDismiss();

  // Closes with `result`. A frame that deletes itself on close does so only after the listeners
  // of `finished` (queued ones too) have had the answer.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void fitToWindow();
  // Where the card's shadow reaches, for a card at `card`.
  static QRect shadowBounds(const QRect& card);
  int wantedCardHeight() const;
  // Places the card's top: centred when `centre`, else where it is unless the card would pass
  // the window's bottom.
  void placeCard(bool centre);
  void disarmDefaultButtons();
  // Where the keyboard goes when the frame closes: see hideEvent().
  QWidget* focusAfterClose() const;

  QWidget* _card;
  QVBoxLayout* _cardLayout;
  int _cardWidth;
  int _cornerRadius;
  int _cardMaximumHeight = QWIDGETSIZE_MAX;
  bool _dismissible = true;
  std::function<bool()> _unsavedInput;
  QPointer<QWidget> _focusBefore;
  // What opened the frame (the parent given), kept for when the focus before it is gone.
  QPointer<QWidget> _opener;
  QPointer<QAbstractButton> _mainAction;
  bool _escapeCancels = false;
  int _cardTop = -1;
  // Where the card was when its shadow was last drawn.
  QRect _paintedCard;
};

}  // namespace kivelo
