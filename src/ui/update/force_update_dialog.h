#pragma once

#include "ui/update/update_dialog.h"

#include <memory>
#include <optional>

namespace kivelo {

class UrlOpener;

// Blocks the client until it is updated: the latest version and one button that opens the
// download page. Nothing closes it; the button can be pressed again and again.
class ForceUpdateDialog : public UpdateDialog
{
    Q_OBJECT

public:
    ForceUpdateDialog(const QString& latestVersion, std::optional<QString> downloadUrl,
                      std::shared_ptr<UrlOpener> urlOpener, QWidget* parent = nullptr);

    // Opens the download URL in the browser when it is an https address; otherwise does nothing.
    void openDownloadUrl();

    QPushButton* downloadButton() const { return _downloadButton; }

private:
    std::optional<QString> _downloadUrl;
    std::shared_ptr<UrlOpener> _urlOpener;
    QPushButton* _downloadButton;
};

}  // namespace kivelo
