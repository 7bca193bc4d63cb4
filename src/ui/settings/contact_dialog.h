#pragma once

#include "ui/settings/contact_type.h"
#include "widgets/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace kivelo {

class DialogButton;
class SettingsLabel;

// The support-message form: the kind of message, an optional e-mail address for a reply and the
// message. The message goes out with the platform and the client's version appended.
class ContactDialog : public DialogFrame {
  Q_OBJECT

 public:
  // Longest message accepted, in characters: with the device line it stays well inside what the
  // backend keeps for a message body.
  static constexpr int kMaxMessageLength = 4000;
  // Longest e-mail address (the backend's limit).
  static constexpr int kMaxEmailLength = 320;

  using Sender =
      std::function<QCoro::Task<void>(QString subject, QString body, QString email, QString version)>;

  // `sender` defaults to the sign-in data source over a fresh preference handle.
  explicit ContactDialog(QWidget* parent = nullptr, Sender sender = {});

  // "Windows / App v" and the version text.
  QString deviceLine() const { return _deviceLine; }
  void setVersion(const QString& version);
  ContactType contactType() const { return _type; }
  void setContactType(ContactType type);
  bool isSending() const { return _sending; }
  // The message is not blank and not too long, and nothing is being sent.
  bool canSubmit() const;
  bool isMessageTooLong() const;

  QCoro::Task<void> submit();

  // The body stored for a message: the trimmed message, a blank line, the device line.
  static QString messageBody(const QString& message, const QString& deviceLine);

 private:
  static QCoro::Task<void> runSubmit(QPointer<ContactDialog> self, Sender sender, QString subject,
                                     QString body, QString email, QString version);
  void refresh();
  void applyStyle();

  Sender _sender;
  ContactType _type = ContactType::suggestion;
  bool _sending = false;
  QString _version;
  QString _deviceLine;

  QComboBox* _typeBox;
  QLineEdit* _email;
  QPlainTextEdit* _message;
  SettingsLabel* _counter;
  DialogButton* _submit;
};

}  // namespace kivelo
