#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace kivelo {

// Stands in for a page that is not built yet: its name centred on the theme's background.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    explicit PlaceholderPage(const QString& title, QWidget* parent = nullptr);

    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Where subclasses add their own controls, below the title.
    QVBoxLayout* contentLayout() const { return _content; }

private:
    QLabel* _title;
    QVBoxLayout* _content;
};

}  // namespace kivelo
