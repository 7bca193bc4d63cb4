#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace kivelo {

// Blocks the client while the operators maintain the service: a construction icon, the title
// and the operators' message (or the standard one when they sent none). No way out.
class MaintenanceModeScreen : public QWidget
{
    Q_OBJECT

public:
    explicit MaintenanceModeScreen(std::optional<QString> message, QWidget* parent = nullptr);

    QString titleText() const;
    QString messageText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _title;
    QLabel* _message;
};

}  // namespace kivelo
