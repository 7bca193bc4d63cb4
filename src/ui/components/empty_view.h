#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace kivelo {

class MaterialIconView;
class ParagraphText;

// The loaded-but-empty state of a list: an icon, the message and a button that adds the first
// entry. Without an action the button is left out.
class EmptyView : public QWidget
{
    Q_OBJECT

public:
    // The icon's size and the message's pixel size.
    struct Sizes {
        int icon = 48;
        int text = 14;
    };

    // icon: a Material Design icon name, e.g. "event_available".
    EmptyView(const QString& message, const QString& icon, const QString& actionLabel,
              std::function<void()> action, QWidget* parent = nullptr);
    // Without a button, at other sizes.
    EmptyView(const QString& message, const QString& icon, Sizes sizes, QWidget* parent = nullptr);

    QString message() const;
    QAbstractButton* button() const { return _button; }

private:
    EmptyView(const QString& message, const QString& icon, Sizes sizes, const QString& actionLabel,
              std::function<void()> action, QWidget* parent);
    void applyColors();

    MaterialIconView* _icon;
    ParagraphText* _message;
    QAbstractButton* _button = nullptr;
};

}  // namespace kivelo
