// The updater's windows over the main window: the offer's two answers, the progress and its
// cancel, a failure shown in the dialog (also when no download ran), and the question before an
// installer ends the client.
#include "i18n/locale_settings.h"
#include "platform/await_task.h"
#include "ui/update/update_prompt_dialogs.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace kivelo;
using kivelo::test::awaitTask;

namespace {

template <typename T>
T* shown(QWidget* scope)
{
    for (T* dialog : scope->findChildren<T*>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QString messageOf(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("message"))->text();
}

}  // namespace

class UpdatePromptDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void offerAnswers_data()
    {
        QTest::addColumn<bool>("update");
        QTest::newRow("later") << false;
        QTest::newRow("update") << true;
    }

    void offerAnswers()
    {
        QFETCH(bool, update);
        QWidget window;
        window.resize(800, 600);
        window.show();
        UpdatePromptDialogs prompt([&window] { return &window; }, {});
        auto answer = prompt.offerUpdate(QStringLiteral("9.1.0"));
        UpdateOfferDialog* offer = nullptr;
        QTRY_VERIFY((offer = shown<UpdateOfferDialog>(&window)));
        QCOMPARE(offer->versionLine(), t().update().latestVersion(QStringLiteral("9.1.0")));
        // Answered while the updater waits, as it does.
        QPushButton* button = update ? offer->updateButton() : offer->laterButton();
        QTimer::singleShot(0, button, &QPushButton::click);
        QCOMPARE(awaitTask(std::move(answer)), update);
        QTRY_VERIFY(!shown<UpdateOfferDialog>(&window));
    }

    void progressCancelAndFailure()
    {
        QWidget window;
        window.resize(800, 600);
        window.show();
        UpdatePromptDialogs prompt([&window] { return &window; }, {});
        prompt.downloadStarted(QStringLiteral("9.1.0"), 2000);
        UpdateProgressDialog* progress = shown<UpdateProgressDialog>(&window);
        QVERIFY(progress);
        QVERIFY(!progress->isDismissible());  // Escape does not hide a running download
        prompt.downloadProgress(500, 2000);
        QCOMPARE(progress->progressBar()->value() * 4, progress->progressBar()->maximum());
        progress->button()->click();
        QVERIFY(prompt.downloadCancelled());
        QTRY_VERIFY(!shown<UpdateProgressDialog>(&window));

        // A new download starts uncancelled; its failure stays on screen with the reason.
        prompt.downloadStarted(QStringLiteral("9.1.0"), 2000);
        QVERIFY(!prompt.downloadCancelled());
        prompt.updateFailed(QStringLiteral("The update could not be saved."));
        prompt.updateEnded();
        progress = shown<UpdateProgressDialog>(&window);
        QVERIFY(progress);
        QCOMPARE(messageOf(progress), t().album().updateFailed(QStringLiteral("The update could not be saved.")));
        QVERIFY(!progress->progressBar()->isVisible());
        QCOMPARE(progress->button()->text(), t().common().close());
        progress->button()->click();
        QTRY_VERIFY(!shown<UpdateProgressDialog>(&window));

        // A failure of the member's own check, before any download, gets a dialog of its own.
        UpdatePromptDialogs fresh([&window] { return &window; }, {});
        fresh.updateFailed(QStringLiteral("The release feed could not be read (503)."));
        QTRY_VERIFY((progress = shown<UpdateProgressDialog>(&window)));
        QVERIFY(messageOf(progress).contains(QStringLiteral("(503)")));
        QVERIFY(!progress->findChild<QLabel*>(QStringLiteral("versionLine"))->isVisible());
    }

    void endingTheClientAsksWhatIsOpen()
    {
        int asked = 0;
        UpdatePromptDialogs prompt([] { return nullptr; }, [&asked]() -> QCoro::Task<bool> {
            ++asked;
            co_return false;
        });
        QCOMPARE(awaitTask(prompt.mayEndClient(QStringLiteral("9.1.0"))), false);
        QCOMPARE(asked, 1);
        // With no window to show it over, an offer is declined rather than answered unseen.
        QCOMPARE(awaitTask(prompt.offerUpdate(QStringLiteral("9.1.0"))), false);
    }
};

QTEST_MAIN(UpdatePromptDialogsTest)
#include "update_prompt_dialogs_test.moc"
