// The contact form's message as the backend stand-in stores it.

#include "accounts/signed_in_client.h"
#include "common/backend_test_env.h"
#include "data/auth_data_source.h"
#include "data/preferences_service.h"
#include "foundation/preference_store.h"
#include "ui/settings/contact_dialog.h"
#include "ui/settings/dialog_button.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;
using kivelo::test::SignedInClient;

namespace {

// Both ids are saved as preferences before the first row runs, and the member id must come back as
// user_id in the stored message.
const QString kGreen = QStringLiteral("10000000-0000-4000-8000-000000000002");
const QString kCarolInGreen = QStringLiteral("20000000-0000-4000-8000-000000000011");

}  // namespace

// Each data row fills in the real dialog, submits it through AuthDataSource and reads the message
// back with plain SQL, so the form and the data source are checked together. The rows share the
// preferences saved in initTestCase but sign in separately.
class SupportMessageTest : public QObject {
  Q_OBJECT

 private slots:
  // The file path is set before the two saves, so that they land in the temporary folder. A bad
  // environment fails the run here instead of skipping it.
  void initTestCase() {
    QString error;
    const auto env = BackendTestEnv::fromEnvironment(&error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    _backend = std::make_unique<BackendTestClient>(env);
    _dir = std::make_unique<QTemporaryDir>();
    PreferenceStore::setFilePath(_dir->filePath(QStringLiteral("prefs.json")));
    QVERIFY(awaitTask(_prefs.saveGroupId(kGreen)));
    QVERIFY(awaitTask(_prefs.saveUserId(kCarolInGreen)));
  }
  void cleanupTestCase() { PreferenceStore::setFilePath(QString()); }

  // Sent from the form: the subject is the kind's label, the body the trimmed message with the
  // device line, and the data source adds the client type, the status and the member id.
  void rowAsStored_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("storedEmail");
    QTest::newRow("feature request, own address") << int(ContactType::suggestion) << "Feature Request"
                                                  << " reply@example.com "
                                                  << "reply@example.com";
    // With the address field left empty, the account's own address is stored.
    QTest::newRow("other inquiry, account address") << int(ContactType::question) << "Other Inquiry"
                                                    << ""
                                                    << "carol@kivelo.test";
  }
  void rowAsStored() {
    QFETCH(int, type);
    QFETCH(QString, subject);
    QFETCH(QString, email);
    QFETCH(QString, storedEmail);
    SignedInClient carol(*_backend, QStringLiteral("carol@kivelo.test"));
    SupabaseClient* client = carol.get();
    // The time in milliseconds sets this message apart from those of earlier rows and runs, so the
    // select below finds one row.
    const QString marker = QStringLiteral("marker %1").arg(QDateTime::currentMSecsSinceEpoch());
    QWidget host;
    auto* dialog = new ContactDialog(&host, [this, client](QString s, QString b, QString e, QString v) {
      return AuthDataSource(_prefs, client).sendSupportMessage(s, b, e, v);
    });
    dialog->setVersion(QStringLiteral("1.4.0"));
    dialog->setContactType(ContactType(type));
    dialog->findChild<QLineEdit*>(QStringLiteral("emailField"))->setText(email);
    dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))
        ->setPlainText(QStringLiteral("\n  It <b>broke</b> ") + marker + QStringLiteral("  \n"));
    dialog->open();
    // The select needs the row to be written, so the submit is awaited first.
    awaitTask(dialog->submit());

    // Only %1 is replaced in '%%1%', which leaves '%marker 123%', a match anywhere in the body. A
    // null in any joined column would make the whole text null and fail the comparison.
    const QString row = _backend->sql(
        QStringLiteral("select subject || '|' || body || '|' || client_type || '|' || status || '|' || "
                       "user_id || '|' || "
                       "email || '|' || version from public.support_messages where body like '%%1%'")
            .arg(marker));
    // The outer blanks and line breaks of the message are gone, while the markup inside it stays
    // as typed.
    QCOMPARE(row, QStringLiteral("%1|It <b>broke</b> %2\n\nWindows / App v1.4.0|2|0|%3|%4|1.4.0")
                      .arg(subject, marker, kCarolInGreen, storedEmail));
  }

 private:
  std::unique_ptr<BackendTestClient> _backend;
  std::unique_ptr<QTemporaryDir> _dir;
  PreferencesService _prefs;
};

QTEST_MAIN(SupportMessageTest)
#include "support_message_test.moc"
