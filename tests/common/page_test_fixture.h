#pragma once

// How a page test sets up: the feature's signed-in backend fixture (a SignedInBackend), a fresh
// state container per test function, the page in a window of its own, and everything put away
// again after each function. A page test derives from it beside QObject and passes in what is the
// feature's own: its backend fixture, its page, its window size, its seed.
//
//   class TodoPageTest : public QObject, PageTestFixture<TodoBackendFixture, DesktopTodoPage> {
//       Q_OBJECT
//       void openPage() { buildPage(QSize(1100, 720)); }
//   private slots:
//       void initTestCase() {
//           if (const QString error = connectStandIn(); !error.isEmpty()) QSKIP(qPrintable(error));
//       }
//       void init() { _fx->restoreSeed(); signInFresh(); }
//       void cleanup() { tearDownPage(); }
//       void showsTheSeededTodos() { openPage(); ... _page->todoList() ... }
//   };
//
// The members keep the names the page tests have always used: _fx, _container, _window, _page.

#include "common/demo_ids.h"
#include "common/page_window.h"
#include "design_system/app_theme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace kivelo::test {

inline const QString kAliceEmail = QStringLiteral("alice@kivelo.test");

// A test of a dialog or a widget without a page leaves out `Page` and builds its own window (with
// pageWindow) or none; the rest is the same.
template <typename Backend, typename Page = QWidget>
class PageTestFixture {
protected:
    // Connects the feature's fixture to the stand-in; the reason when it is not there (the test
    // case then skips), empty otherwise.
    QString connectStandIn() {
        QString error;
        _fx = std::make_unique<Backend>(&error);
        return error;
    }

    // Signs in (Alice in the Sato family unless told otherwise) and starts a fresh state
    // container, as the client has after signing in.
    void signInFresh(const QString &email = kAliceEmail, const QString &groupId = demo::kSato,
                     const QString &memberId = demo::kAliceInSato) {
        _fx->signIn(email, groupId, memberId);
        _container = std::make_unique<ProviderContainer>();
    }

    // The page over the current container in a new window of `size`, shown.
    Page *buildPage(QSize size) {
        _window = pageWindow(size);
        _page = showPage<Page>(*_window, *_container);
        return _page;
    }

    // Closes the dialogs left open, then the window with the page, then the container (in that
    // order: the widgets watch the container's values), and takes the theme back to the system's.
    void tearDownPage() {
        for (QWidget *w : QApplication::allWidgets()) {
            if (qobject_cast<QDialog *>(w) && w->isVisible()) w->close();
        }
        _window.reset();
        _page = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _container.reset();
        AppTheme::instance().setColors(std::nullopt);
    }

    std::unique_ptr<Backend> _fx;
    std::unique_ptr<ProviderContainer> _container;
    std::unique_ptr<QWidget> _window;
    Page *_page = nullptr;
};

} // namespace kivelo::test
