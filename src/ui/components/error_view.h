#pragma once

#include <QWidget>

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

private:
    void applyColors();

    MaterialIconView* _icon;
    ParagraphText* _message;
};

}  // namespace kivelo
