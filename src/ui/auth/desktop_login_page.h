#pragma once

#include "data/auth_data_source.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QTextEdit;
class QPushButton;

namespace kivelo {

class BusyOverlay;
class WindowTitleBar;

// The screen shown while no one is signed in: sign-in with Google or Apple through the browser,
// the last attempt's failure, and QR codes of the mobile apps for people without an account. It
// always uses its own fixed light colours, whatever the theme.
class DesktopLoginPage : public QWidget {
    Q_OBJECT

public:
    explicit DesktopLoginPage(AuthDataSource authDataSource, QWidget* parent = nullptr);

    bool isLoading() const { return _isLoading; }
    // The text in the error box, in the current language; none while the box is hidden.
    std::optional<QString> errorMessage() const;
    // Says in the error box that the signed-in account belongs to no household yet, so the page
    // that stays after a sign-in is not left unexplained.
    void showNoHousehold();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Provider { google, apple };
    QCoro::Task<> signIn(Provider provider);
    void rebuild();

    AuthDataSource _authDataSource;
    bool _isLoading = false;
    // What went wrong: a failure's text, or the page's translated explanation (kept as a kind, so
    // a language change while shown translates it).
    enum class Problem { none, message, noHousehold };
    Problem _problem = Problem::none;
    QString _problemMessage;

    WindowTitleBar* _titleBar;
    QWidget* _errorBox;
    QTextEdit* _errorText;
    QPushButton* _googleButton;
    QPushButton* _appleButton;
    BusyOverlay* _overlay;
};

}  // namespace kivelo
