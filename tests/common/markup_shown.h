#pragma once

// Walks a widget tree for text shown as markup: a tool tip or a label whose text Qt would render
// as rich text while it holds a tag. Text from the backend must be shown as written everywhere,
// or an <img> in a member's name makes the client load a path of the writer's choosing.
#include <QLabel>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

namespace kivelo::test {

inline QStringList markupShown(QWidget *root) {
    static const QRegularExpression tag(QStringLiteral("<\\s*(img|a|table|font|b|i|span|style)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    QStringList problems;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        const QString name = widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                           : widget->objectName();
        const QString tip = widget->toolTip();
        // Shown as rich text, a tool tip may hold no tag of its text (escaped text holds none).
        if (Qt::mightBeRichText(tip) && tip.contains(tag)) problems << name + QStringLiteral(" tool tip: ") + tip;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const bool rich = label->textFormat() == Qt::RichText ||
                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            if (rich && label->text().contains(tag)) problems << name + QStringLiteral(" label: ") + label->text();
        }
    }
    return problems;
}

} // namespace kivelo::test
