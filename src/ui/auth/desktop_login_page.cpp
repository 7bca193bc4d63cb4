#include "ui/auth/desktop_login_page.h"

#include "foundation/build_config.h"
#include "foundation/core/exception.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "i18n/translations.h"
#include "reactive/launch.h"
#include "reactive/object_guard.h"
#include "ui/auth/busy_overlay.h"
#include "ui/auth/window_title_bar.h"
#include "ui/components/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <qrencode.h>

#include <algorithm>
#include <cmath>

namespace kivelo {

namespace {

const QColor kPageBackground(0xF5, 0xF5, 0xF5);
const QColor kDarkText(0x33, 0x33, 0x33);
const QColor kMutedText(0x88, 0x88, 0x88);
const QColor kErrorRed(0xE5, 0x39, 0x35);

QFont pixelFont(const QFont& base, int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The provider marks, drawn here rather than taken from any brand's artwork.
QPixmap providerIcon(bool apple) {
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (apple) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        QPainterPath body;
        body.addEllipse(QRectF(3, 6, 8, 12));
        body.addEllipse(QRectF(9, 6, 8, 12));
        QPainterPath bite;
        bite.addEllipse(QRectF(14, 7, 6, 6));
        painter.drawPath(body.subtracted(bite));
        painter.drawEllipse(QRectF(10, 1, 4, 5));
    } else {
        const QColor colours[] = {QColor(0x42, 0x85, 0xF4), QColor(0x34, 0xA8, 0x53), QColor(0xFB, 0xBC, 0x05),
                                  QColor(0xEA, 0x43, 0x35)};
        const QRectF ring(3, 3, 14, 14);
        int start = -45 * 16;
        for (const QColor& colour : colours) {
            painter.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::FlatCap));
            painter.drawArc(ring, start, 80 * 16);
            start += 90 * 16;
        }
        painter.setPen(QPen(colours[0], 3.2));
        painter.drawLine(QPointF(10, 10), QPointF(17, 10));
    }
    return pixmap;
}

// The error box's text: plain, centred, selectable, and as high as its lines. It wraps between
// words and, where one word is longer than the box is wide (the sign-in address to open by hand),
// within that word: a label cuts such a word off at the box's edge. Selecting and copying gives
// the text as it is, without any break added.
class ErrorText : public QTextEdit {
public:
    ErrorText(int width, QWidget* parent) : QTextEdit(parent) {
        setObjectName(QStringLiteral("errorText"));
        setReadOnly(true);
        setAcceptRichText(false);
        setUndoRedoEnabled(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFixedWidth(width);
        setFont(pixelFont(font(), 12));
        document()->setDocumentMargin(0);
        viewport()->setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: %1; }").arg(kErrorRed.name()));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString text() const { return toPlainText(); }

    void setText(const QString& text) {
        setPlainText(text);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        all.mergeBlockFormat(centred);
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight() {
        document()->setTextWidth(width());
        const int height = toPlainText().isEmpty() ? 0 : int(std::ceil(document()->size().height()));
        if (height != this->height()) setFixedHeight(height);
    }
};

QPushButton* signInButton(const QString& objectName, const QString& label, bool apple, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    button->setFixedHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(QIcon(providerIcon(apple)));
    button->setIconSize(QSize(20, 20));
    button->setFont(pixelFont(button->font(), 14, QFont::DemiBold));
    button->setStyleSheet(apple ? QStringLiteral("QPushButton { background: #000000; color: #FFFFFF; border: none;"
                                                 " border-radius: 8px; padding: 0 10px; }"
                                                 "QPushButton:disabled { background: #555555; color: #DDDDDD; }")
                                : QStringLiteral("QPushButton { background: #FFFFFF; color: #333333;"
                                                 " border: 1px solid #DDDDDD; border-radius: 8px; padding: 0 10px; }"
                                                 "QPushButton:disabled { color: #AAAAAA; }"));
    return button;
}

// An 80 px QR code of `link` on white (error correction L, smallest fitting version).
class QrCodeView : public QWidget {
public:
    QrCodeView(const QString& link, QWidget* parent) : QWidget(parent) {
        setFixedSize(80, 80);
        const QByteArray data = link.toUtf8();
        if (QRcode* code = QRcode_encodeString8bit(data.constData(), 0, QR_ECLEVEL_L)) {
            _width = code->width;
            _modules.resize(qsizetype(code->width) * code->width);
            for (int i = 0; i < code->width * code->width; ++i) {
                _modules[i] = (code->data[i] & 1) != 0;
            }
            QRcode_free(code);
        }
    }
    int symbolWidth() const { return _width; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        if (_width == 0) {
            return;
        }
        const qreal module = qreal(width()) / _width;
        for (int y = 0; y < _width; ++y) {
            for (int x = 0; x < _width; ++x) {
                if (_modules[y * _width + x]) {
                    painter.fillRect(QRectF(x * module, y * module, module + 0.02, module + 0.02), Qt::black);
                }
            }
        }
    }

private:
    int _width = 0;
    QList<bool> _modules;
};

QWidget* qrCodeCard(const QString& objectName, const QString& link, const QString& caption, QWidget* parent) {
    auto* card = new QWidget(parent);
    card->setObjectName(objectName);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* box = new QFrame(card);
    box->setObjectName(QStringLiteral("qrBox"));
    box->setStyleSheet(QStringLiteral("#qrBox { background: #FFFFFF; border: 1px solid #EEEEEE; border-radius: 8px; }"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 8, 8, 8);
    boxLayout->addWidget(new QrCodeView(link, box));
    column->addWidget(box, 0, Qt::AlignHCenter);
    auto* label = plainLabel(caption, 10, QFont::Normal, kMutedText, card);
    label->setAlignment(Qt::AlignHCenter);
    column->addWidget(label);
    return card;
}

constexpr int kCardRadius = 16;

class LoginCard : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(rect(), kCardRadius, kCardRadius);
    }
};

// One layer of the card's shadow: black at this alpha, blended over what lies under it.
constexpr int kShadowAlpha = 3;

// The page's background under `layers` shadow layers, exactly as the raster engine's source-over
// blend of black at kShadowAlpha computes it layer by layer (x * a / 255, rounded its way).
QColor shadowShade(int layers) {
    const auto darken = [layers](int channel) {
        for (int i = 0; i < layers; ++i) {
            const int t = channel * (255 - kShadowAlpha);
            channel = (t + (t >> 8) + 0x80) >> 8;
        }
        return channel;
    };
    return QColor(darken(kPageBackground.red()), darken(kPageBackground.green()), darken(kPageBackground.blue()));
}

// The area around the card, which paints the card's soft shadow: a few widening rounded rectangles
// look like a blur, and cost a fraction of a blur effect on the first frame.
//
// The rectangles are painted opaque, each in the shade the translucent layers over it would give on
// the page's fixed background (inside a layer exactly, on its soft edge within one step). Qt's raster
// engine splits a translucent fill this large across its thread pool, which on the first frame means
// starting up to eight threads, each with a heap of its own: dearer than all the rest of the page.
// An opaque fill is written on this thread.
class ShadowedBody : public QWidget {
public:
    using QWidget::QWidget;
    void setCard(QWidget* card) {
        _card = card;
        card->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The shadow reaches past the card: when the card moves or grows, the old shadow must go.
        if (watched == _card && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            update();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override {
        if (!_card) {
            return;
        }
        constexpr int kLayers = 8;
        constexpr int kStep = 2;
        const QRectF card = QRectF(_card->geometry()).translated(0, 4);
        QPainter painter(this);
        // The opaque card covers its rectangle but for the rounded corners: the shadow only shows
        // around it, and blending eight large layers under it cost more than the rest of the frame.
        const QRect covered = _card->geometry();
        QRegion around(rect());
        around -= QRegion(covered.adjusted(kCardRadius, 0, -kCardRadius, 0));
        around -= QRegion(covered.adjusted(0, kCardRadius, 0, -kCardRadius));
        painter.setClipRegion(around);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Outermost first: a point inside the n-th widest rectangle lies under n layers.
        for (int layer = kLayers; layer >= 1; --layer) {
            const qreal grow = layer * kStep;
            painter.setBrush(shadowShade(kLayers - layer + 1));
            painter.drawRoundedRect(card.adjusted(-grow, -grow, grow, grow), kCardRadius + grow, kCardRadius + grow);
        }
    }

private:
    QPointer<QWidget> _card;
};

}  // namespace

DesktopLoginPage::DesktopLoginPage(AuthDataSource authDataSource, QWidget* parent)
    : QWidget(parent), _authDataSource(authDataSource) {
    setObjectName(QStringLiteral("DesktopLoginPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _titleBar = new WindowTitleBar(this);
    outer->addWidget(_titleBar);

    auto* body = new ShadowedBody(this);
    body->setObjectName(QStringLiteral("loginBody"));
    outer->addWidget(body, 1);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setAlignment(Qt::AlignCenter);

    auto* card = new LoginCard(body);
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(340);
    body->setCard(card);
    bodyLayout->addWidget(card, 0, Qt::AlignCenter);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetMinimumSize);

    auto* heading = plainLabel(QStringLiteral("kivelo"), 36, QFont::Bold, kDarkText, card);
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    column->addSpacing(40);

    _errorBox = new QFrame(card);
    _errorBox->setObjectName(QStringLiteral("errorBox"));
    _errorBox->setStyleSheet(QStringLiteral("#errorBox { background: rgba(229, 57, 53, 26); border-radius: 8px; }"));
    auto* errorLayout = new QVBoxLayout(_errorBox);
    errorLayout->setContentsMargins(12, 12, 12, 12);
    auto* errorText = new ErrorText(340 - 2 * 32 - 2 * 12, _errorBox);
    _errorText = errorText;
    errorLayout->addWidget(_errorText);
    auto* errorSection = new QWidget(card);
    auto* errorSectionLayout = new QVBoxLayout(errorSection);
    errorSectionLayout->setContentsMargins(0, 0, 0, 24);
    errorSectionLayout->addWidget(_errorBox);
    errorSection->setObjectName(QStringLiteral("errorSection"));
    column->addWidget(errorSection);

    _googleButton = signInButton(QStringLiteral("googleButton"), QString(), false, card);
    _appleButton = signInButton(QStringLiteral("appleButton"), QString(), true, card);
    TextBinding::bind(this, [google = _googleButton, apple = _appleButton] {
        google->setText(t().auth().signInWithGoogle());
        apple->setText(t().auth().signInWithApple());
    });
    column->addWidget(_googleButton);
    column->addSpacing(12);
    column->addWidget(_appleButton);
    column->addSpacing(32);

    auto* dividerRow = new QHBoxLayout();
    dividerRow->setSpacing(12);
    const auto line = [card] {
        auto* l = new QFrame(card);
        l->setFixedHeight(1);
        l->setStyleSheet(QStringLiteral("background: #DDDDDD;"));
        return l;
    };
    dividerRow->addWidget(line(), 1);
    auto* noAccount = plainLabel(t().auth().noAccount(), 12, QFont::Normal, kMutedText, card);
    noAccount->setObjectName(QStringLiteral("noAccountLabel"));
    TextBinding::bind(noAccount, [noAccount] { noAccount->setText(t().auth().noAccount()); });
    dividerRow->addWidget(noAccount);
    dividerRow->addWidget(line(), 1);
    column->addLayout(dividerRow);
    column->addSpacing(16);

    auto* download = plainLabel(t().auth().downloadMobileApp(), 12, QFont::Normal, kMutedText, card);
    download->setAlignment(Qt::AlignHCenter);
    TextBinding::bind(download, [download] { download->setText(t().auth().downloadMobileApp()); });
    download->setWordWrap(true);
    download->setFixedWidth(340 - 2 * 32);
    column->addWidget(download);
    column->addSpacing(16);

    auto* codes = new QHBoxLayout();
    codes->setSpacing(16);
    codes->addStretch(1);
    codes->addWidget(qrCodeCard(QStringLiteral("appStoreCode"), QString::fromUtf8(build_config::kAppStoreUrl),
                                QStringLiteral("App Store"), card));
    codes->addWidget(qrCodeCard(QStringLiteral("playStoreCode"), QString::fromUtf8(build_config::kPlayStoreUrl),
                                QStringLiteral("Google Play"), card));
    codes->addStretch(1);
    column->addLayout(codes);

    _overlay = new BusyOverlay(body);

    connect(_googleButton, &QPushButton::clicked, this,
            [this] { launch(signIn(Provider::google), QStringLiteral("DesktopLoginPage")); });
    connect(_appleButton, &QPushButton::clicked, this,
            [this] { launch(signIn(Provider::apple), QStringLiteral("DesktopLoginPage")); });
    // A sign-in that comes back from the browser without a session says why here, so the user
    // knows to start again.
    _authDataSource.onSignInFailed(this, [this](const QString& message) {
        _problem = Problem::message;
        _problemMessage = message;
        rebuild();
    });
    // The explanations are the page's own texts: they follow the language while shown.
    TextBinding::bind(this, [this] { rebuild(); });
}

std::optional<QString> DesktopLoginPage::errorMessage() const {
    switch (_problem) {
    case Problem::none: return std::nullopt;
    case Problem::message: return _problemMessage;
    case Problem::noHousehold: return t().auth().noGroups() + QLatin1Char('\n') + t().auth().noGroupsHint();
    }
    return std::nullopt;
}

void DesktopLoginPage::showNoHousehold() {
    _problem = Problem::noHousehold;
    rebuild();
}

QCoro::Task<> DesktopLoginPage::signIn(Provider provider) {
    const ObjectGuard guard(this);
    _isLoading = true;
    _problem = Problem::none;
    rebuild();
    AuthDataSource source = _authDataSource;
    std::exception_ptr failure;
    try {
        if (provider == Provider::google) {
            co_await source.signInWithGoogle();
        } else {
            co_await source.signInWithApple();
        }
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (!guard) {
        co_return;
    }
    if (failure) {
        // The failure's text form ("Exception: " and the message for the data layer's own).
        _problem = Problem::message;
        _problemMessage = Exception::textOf(failure);
    }
    _isLoading = false;
    rebuild();
}

void DesktopLoginPage::rebuild() {
    const std::optional<QString> message = errorMessage();
    findChild<QWidget*>(QStringLiteral("errorSection"))->setVisible(message.has_value());
    // The text takes the height of its wrapped lines; the card grows with it.
    static_cast<ErrorText*>(_errorText)->setText(message.value_or(QString()));
    _googleButton->setEnabled(!_isLoading);
    _appleButton->setEnabled(!_isLoading);
    _overlay->setVisible(_isLoading);
    // Lay the card out again now, inside out, so the error box takes its new height at once.
    for (QWidget* widget = _errorText; widget != nullptr; widget = widget->parentWidget()) {
        if (widget->layout() != nullptr) {
            widget->layout()->activate();
        }
    }
}

void DesktopLoginPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPageBackground);
}

}  // namespace kivelo
