#pragma once

#include "model/core/account/user.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace kivelo {

// Round member marks of the todo screens: a member's avatar (preset picture, or the initial of the
// name), the "everyone" badge and the empty person mark.
class MemberAvatar : public QWidget {
    Q_OBJECT

public:
    // The member's avatar at the diameter.
    static QWidget *of(const User &member, int diameter, QWidget *parent);
    // A people icon in a ring of the primary text colour; filled with the secondary background
    // (pickers) or the background (todo cards).
    static QWidget *everyone(int diameter, bool secondaryFill, QWidget *parent);
    // A person icon in the tertiary text colour on the secondary background.
    static QWidget *unknown(int diameter, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MemberAvatar(int diameter, QColor fill, QColor ring, qreal ringWidth, QString icon, int iconSize,
                 QColor iconColor, QWidget *parent);

    QColor _fill;
    QColor _ring;
    qreal _ringWidth;
    QString _icon;
    int _iconSize;
    QColor _iconColor;
};

} // namespace kivelo
