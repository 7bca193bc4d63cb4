/*
 * Builds a support form and sends its contents through a replaceable coroutine. Edits to the
 * message run refresh(), which recounts the trimmed text, restyles the fields and gives the submit
 * button an action only while canSubmit() holds. A tap launches submit(), which marks the form as
 * sending and hands copies of the values to runSubmit(); that waits for the sender, then closes
 * the form with a success notice or leaves it open with an error. Texts follow the language
 * through one binding, colours follow the theme through applyStyle().
 */
#include "ui/settings/contact_dialog.h"

#include "data/auth_data_source.h"
#include "design_system/app_theme.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "reactive/launch.h"
#include "ui/settings/dialog_button.h"
#include "ui/settings/settings_label.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Outside the namespace: the resource initialiser of a static library has a global name.
static void initContactIconResources() {
  // The function-local static makes the registration run once, however many dialogs are opened.
  static const bool registered = [] {
    Q_INIT_RESOURCE(layout_icons);
    return true;
  }();
  Q_UNUSED(registered);
}

namespace kivelo {

namespace {

constexpr int kContentWidth = 400;

// The data source is a local of this coroutine, so it stays alive in the coroutine frame until the
// awaited call has finished.
QCoro::Task<void> sendWithAuthDataSource(QString subject, QString body, QString email, QString version) {
  AuthDataSource source{PreferencesService{}};
  co_await source.sendSupportMessage(subject, body, email, version);
}

}  // namespace

// An empty sender is replaced by the default here, so runSubmit() can call its sender without
// checking it.
ContactDialog::ContactDialog(QWidget* parent, Sender sender)
    : DialogFrame(kContentWidth, parent),
      _sender(sender ? std::move(sender) : Sender(&sendWithAuthDataSource)) {
  setObjectName(QStringLiteral("contactDialog"));
  // Must come before applyStyle(), whose combo box sheet names its arrow image by resource path.
  initContactIconResources();
  // The texts are set at the end, and again after a change of the language; what was typed stays.
  auto* titleRow = new QHBoxLayout;
  auto* title = new SettingsLabel(QString(), 18, QFont::DemiBold, AppColorSlot::label, card());
  titleRow->addWidget(title, 1);
  titleRow->addWidget(closeButton(
      card(), [this] { reject(); }, 22));
  cardLayout()->addLayout(titleRow);
  cardLayout()->addSpacing(16);

  const auto addLabel = [this] {
    auto* label = new SettingsLabel(QString(), 13, QFont::Medium, AppColorSlot::label, card());
    cardLayout()->addWidget(label);
    cardLayout()->addSpacing(6);
    return label;
  };

  SettingsLabel* typeLabel = addLabel();
  _typeBox = new QComboBox(card());
  _typeBox->setObjectName(QStringLiteral("contactTypeBox"));
  for (ContactType type : allContactTypes()) _typeBox->addItem(contactTypeTitle(type));
  // Connected after the items are added, so the automatic selection of the first one is not
  // reported; _type already starts as suggestion, which is that first entry. Index -1, meaning no
  // selection, leaves _type as it was.
  connect(_typeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index < allContactTypes().size()) _type = allContactTypes().at(index);
  });
  cardLayout()->addWidget(_typeBox);
  cardLayout()->addSpacing(14);

  SettingsLabel* emailLabel = addLabel();
  _email = new QLineEdit(card());
  _email->setObjectName(QStringLiteral("emailField"));
  _email->setMaxLength(kMaxEmailLength);
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  cardLayout()->addWidget(_email);
  cardLayout()->addSpacing(14);

  SettingsLabel* contentLabel = addLabel();
  _message = new QPlainTextEdit(card());
  _message->setObjectName(QStringLiteral("messageField"));
  // Tab moves on to the next control instead of putting a tab character into the message.
  _message->setTabChangesFocus(true);
  // Breaking inside a word when needed keeps long unbroken text visible, since the horizontal
  // scroll bar is switched off.
  _message->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  _message->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int line = QFontMetrics(_message->font()).lineSpacing();
  // The field grows between three and five lines of text: with a line spacing of 16 the limits are
  // 68 and 100 pixels.
  _message->setMinimumHeight(3 * line + 20);
  _message->setMaximumHeight(5 * line + 20);
  connect(_message, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  cardLayout()->addWidget(_message);
  cardLayout()->addSpacing(4);
  // The length against the limit: numbers read the same in every locale.
  _counter = new SettingsLabel(QString(), 12, QFont::Normal, AppColorSlot::tertiaryLabel, card());
  _counter->setObjectName(QStringLiteral("messageCounter"));
  _counter->setAlignment(Qt::AlignRight);
  cardLayout()->addWidget(_counter);
  cardLayout()->addSpacing(14);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new DialogButton(QString(), DialogButton::Style::text,
                                  AppColorSlot::secondaryLabel, card());
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setOnTap([this] { reject(); });
  actions->addWidget(cancel);
  actions->addSpacing(8);
  _submit = new DialogButton(QString(), DialogButton::Style::filled, AppColorSlot::blue, card());
  _submit->setObjectName(QStringLiteral("submitButton"));
  actions->addWidget(_submit);
  cardLayout()->addLayout(actions);
  // The labels and the cancel button are constructor locals, so their pointers are captured by
  // value; references would dangle when the binding runs again after a language change.
  TextBinding::bind(this, [=, this] {
    const auto& texts = t().settings().contact();
    title->setText(texts.title());
    typeLabel->setText(texts.contactType());
    emailLabel->setText(texts.email());
    _email->setPlaceholderText(texts.emailPlaceholder());
    contentLabel->setText(texts.content());
    _message->setPlaceholderText(texts.contentPlaceholder());
    cancel->setText(t().common().cancel());
    _submit->setText(texts.submit());
    // The kinds by their titles in the language shown; the chosen kind stays chosen.
    for (int i = 0; i < _typeBox->count(); ++i) _typeBox->setItemText(i, contactTypeTitle(allContactTypes().at(i)));
  });

  setVersion(QCoreApplication::applicationVersion());
  applyStyle();
  connect(&AppTheme::instance(), &AppTheme::colorsChanged, this, [this] { applyStyle(); });
  // Brings the counter to "0 / 4000" and leaves the submit button without an action, because the
  // message starts out blank.
  refresh();
}

// Version "1.4" gives the device line "Windows / App v1.4". A message already being sent keeps its
// old values, because submit() passed on copies.
void ContactDialog::setVersion(const QString& version) {
  _version = version;
  _deviceLine = QStringLiteral("Windows / App v") + version;
}

// Works through the box: its rows have the order of allContactTypes(), so question selects row 2,
// and the index handler then updates _type.
void ContactDialog::setContactType(ContactType type) {
  _typeBox->setCurrentIndex(static_cast<int>(allContactTypes().indexOf(type)));
}

// The limit is inclusive, so 4000 passes and 4001 does not. Outer whitespace is not counted, and
// size() counts UTF-16 units, so many emoji count as two.
bool ContactDialog::isMessageTooLong() const {
  return _message->toPlainText().trimmed().size() > kMaxMessageLength;
}

bool ContactDialog::canSubmit() const {
  return !_sending && !_message->toPlainText().trimmed().isEmpty() && !isMessageTooLong();
}

// The trimming matches the length check: " Hi " with the device line "Windows / App v1.4" becomes
// "Hi", an empty line and then the device line.
QString ContactDialog::messageBody(const QString& message, const QString& deviceLine) {
  return message.trimmed() + QStringLiteral("\n\n") + deviceLine;
}

void ContactDialog::refresh() {
  const qsizetype length = _message->toPlainText().trimmed().size();
  const bool tooLong = length > kMaxMessageLength;
  _counter->setText(QStringLiteral("%1 / %2").arg(length).arg(kMaxMessageLength));
  _counter->setSlot(tooLong ? AppColorSlot::red : AppColorSlot::tertiaryLabel);
  _counter->setWeight(tooLong ? QFont::DemiBold : QFont::Normal);
  // Stored before applyStyle() runs, which reads it to choose the frame colour; a later theme
  // change finds the same state there.
  _message->setProperty("invalid", tooLong);
  applyStyle();
  _submit->setBusy(_sending);
  if (canSubmit()) {
    _submit->setOnTap([this] { launch(submit(), QStringLiteral("ContactDialog")); });
  } else {
    _submit->setOnTap({});
  }
}

void ContactDialog::applyStyle() {
  const AppColors c = AppTheme::colors();
  // Each field gets its own sheet: a sheet on the card would override the labels' colours.
  const QString field =
      QStringLiteral(
          "background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 10px;"
          " font-size: 14px;")
          .arg(c.secondaryBackground().name(QColor::HexArgb), c.label().name(QColor::HexArgb),
               c.border().name(QColor::HexArgb));
  // Starts with the pseudo-state so that it can be glued to a widget's type name, giving for
  // example "QLineEdit:focus { ... }".
  const QString focus = QStringLiteral(":focus { border-color: %1; }").arg(c.blue().name(QColor::HexArgb));
  _typeBox->setStyleSheet(
      QStringLiteral(
          "QComboBox { %1 } QComboBox%2"
          "QComboBox::drop-down { border: none; width: 28px; }"
          "QComboBox::down-arrow { image: url(:/layout/icons/chevron-down.svg); width: 14px; height: 14px; }"
          "QComboBox QAbstractItemView { background: %3; color: %4; selection-background-color: %5;"
          " selection-color: %4; }")
          .arg(field, focus, c.secondaryBackground().name(QColor::HexArgb), c.label().name(QColor::HexArgb),
               c.tertiaryFill().name(QColor::HexArgb)));
  _email->setStyleSheet(QStringLiteral("QLineEdit { %1 } QLineEdit%2").arg(field, focus));
  const bool invalid = _message->property("invalid").toBool();
  // Placed after the general field rule, so its border colour wins; when the message is too long,
  // the red frame covers the focused state as well.
  const QString messageFrame =
      invalid ? QStringLiteral("QPlainTextEdit, QPlainTextEdit:focus { border-color: %1; }")
                    .arg(c.red().name(QColor::HexArgb))
              : QStringLiteral("QPlainTextEdit%1").arg(focus);
  _message->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 } ").arg(field) + messageFrame);
  // The sheets set no placeholder colour, so it goes in through the palette.
  QPalette p = _email->palette();
  p.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
  _email->setPalette(p);
  _message->setPalette(p);
}

QCoro::Task<void> ContactDialog::submit() {
  // A refused call still returns a task, already finished, so the caller can await or launch it
  // either way.
  if (!canSubmit()) return []() -> QCoro::Task<void> { co_return; }();
  // Set before refresh(), which then takes the action off the button and starts its spinner, so a
  // second tap cannot send the message twice.
  _sending = true;
  refresh();
  // The subject is the kind's title in the language shown now. The address is optional:
  // canSubmit() ignores it, and an empty field is passed on as an empty string.
  return runSubmit(this, _sender, contactTypeTitle(_type), messageBody(_message->toPlainText(), _deviceLine),
                   _email->text().trimmed(), _version);
}

// Static, with a guarded pointer and parameters by value, because the dialog may be destroyed
// while the sender is still running.
QCoro::Task<void> ContactDialog::runSubmit(QPointer<ContactDialog> self, Sender sender, QString subject,
                                           QString body, QString email, QString version) {
  bool sent = false;
  // Catches every exception so that a failed send still reaches the code below, which clears
  // _sending and allows another try.
  try {
    co_await sender(subject, body, email, version);
    sent = true;
  } catch (...) {
    sent = false;  // answered by the error message only
  }
  // If the dialog is gone, the result is dropped without a notice.
  if (!self) co_return;
  // The success notice goes on the parent, since the dialog itself is closing; without a parent
  // the dialog has to serve.
  QWidget* anchor = self->parentWidget() ? self->parentWidget() : self.data();
  if (sent) {
    self->accept();
    SnackBar::show(anchor, t().settings().contact().success(), AppTheme::colors().green());
  } else {
    SnackBar::show(self, t().settings().contact().error(), AppTheme::colors().red());
  }
  self->_sending = false;
  self->refresh();
}

}  // namespace kivelo
