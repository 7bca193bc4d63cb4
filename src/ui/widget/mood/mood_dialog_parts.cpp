/*
 * Builds the panels, scrollers and failure text that mood dialogs share, with the colours set
 * inside theme bindings so that they are written again when the theme changes.
 */
#include "ui/widget/mood/mood_dialog_parts.h"

#include "design_system/theme_binding.h"
#include "i18n/locale_settings.h"
#include "ui/components/ui_kit.h"

#include <QScrollArea>

namespace kivelo {

void moodPanelFill(QWidget *widget, const QString &selector, int radius) {
    ThemeBinding::bind(widget, [widget, selector, radius] {
        // This replaces the widget's whole style sheet, so other rules set on the same widget
        // would be lost at the next theme change.
        widget->setStyleSheet(QStringLiteral("%1 { background: %2; border-radius: %3px; }")
                                  .arg(selector, UiKit::hex(UiKit::colors().tertiaryFill()))
                                  .arg(radius));
    });
}

QScrollArea *moodBodyScroll(QWidget *body, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    ThemeBinding::bind(scroll, [scroll] {
        // The second selector reaches through the viewport to the body itself, so that both have
        // the theme's background.
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }")
                                  .arg(UiKit::hex(UiKit::colors().background())));
    });
    return scroll;
}

QScrollArea *moodPictureStripScroll(QWidget *strip, int height, QWidget *parent) {
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The strip grows to the visible width but is not squeezed below its minimum width; a longer
    // row scrolls sideways instead.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(height);
    scroll->setWidget(strip);
    return scroll;
}

QString moodWriteFailedText(const QString &error) { return t().error().occurred(error); }

}  // namespace kivelo
