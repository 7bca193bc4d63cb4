#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace kivelo {

class MaterialIconView;
class ParagraphText;

// The failed state of an asynchronous value: an error icon over the message, centred.
class ErrorView : public QWidget
{
    Q_OBJECT

public:
    explicit ErrorView(const QString& message, QWidget* parent = nullptr);

    QString message() const;
    // Adds a "Retry" button under the message that runs `retry` (a failed read is tried again).
    void setRetry(std::function<void()> retry);
    QPushButton* retryButton() const { return _retryButton; }

private:
    void applyColors();

    MaterialIconView* _icon;
    ParagraphText* _message;
    QPushButton* _retryButton = nullptr;
    std::function<void()> _retry;
};

}  // namespace kivelo
