/*
 * Asks for a link's address, and for its text when nothing is selected, and keeps the answer for
 * the caller to read after acceptance. The apply button runs apply(), which passes the typed
 * address through webAddress() and then either shows the hint and stays open or stores the result
 * and accepts. Whether there is a selection is fixed at construction and decides both the visible
 * fields and whether an empty address is allowed.
 */
#include "ui/widget/note/note_link_dialog.h"

#include "design_system/app_theme.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "ui/components/ui_kit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Longer than any address worth linking, short enough to keep the stored note sane.
constexpr int kMaxAddressLength = 2048;
// The field enforces this through setMaxLength(), so apply() does not check the text's length.
constexpr int kMaxTextLength = 1000;

QLineEdit *field(const QString &name, int maxLength, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    ThemeBinding::bind(edit, [edit] {
        const AppColors c = AppTheme::colors();
        edit->setStyleSheet(u"QLineEdit { background: transparent; color: %1; border: 1px solid %2; border-radius: 8px; "
                            "padding: 8px; font-size: 14px; } QLineEdit:focus { border-color: %3; }"_s.arg(
                                UiKit::hex(c.label()), UiKit::hex(c.separator()), UiKit::hex(c.accent())));
        QPalette p = edit->palette();
        p.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        edit->setPalette(p);
    });
    return edit;
}

} // namespace

QString NoteLinkDialog::webAddress(const QString &typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxAddressLength) return {};
    const QUrl url = QUrl::fromUserInput(trimmed);
    if (!url.isValid() || url.host().isEmpty()) return {};
    if (url.scheme() != u"https"_s && url.scheme() != u"http"_s) return {};
    // Encoding turns a space in the path into %20, so the result can be longer than the limit
    // checked above.
    return url.toString(QUrl::FullyEncoded);
}

NoteLinkDialog::NoteLinkDialog(bool hasSelection, const QString &address, QWidget *parent)
    : DialogFrame(420, parent), _hasSelection(hasSelection) {
    setObjectName(u"noteLinkDialog"_s);
    QVBoxLayout *layout = cardLayout();
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *title = UiKit::label(QString(), 18, QFont::Bold, AppColorSlot::label, this);
    layout->addWidget(title);
    _text = field(u"noteLinkText"_s, kMaxTextLength, this);
    _text->setVisible(!hasSelection);
    layout->addWidget(_text);
    _address = field(u"noteLinkAddress"_s, kMaxAddressLength, this);
    _address->setText(address);
    layout->addWidget(_address);
    _hint = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::red, this);
    _hint->setObjectName(u"noteLinkHint"_s);
    _hint->setTextFormat(Qt::PlainText);
    _hint->setWordWrap(true);
    _hint->hide();
    layout->addWidget(_hint);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), QString(), AppColorSlot::label, this);
    cancel->setObjectName(u"noteLinkCancel"_s);
    _apply = UiKit::filledButton(QString(), QString(), AppColorSlot::accent, this);
    _apply->setObjectName(u"noteLinkApply"_s);
    buttons->addWidget(cancel);
    buttons->addWidget(_apply);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(_apply, &QPushButton::clicked, this, [this] { apply(); });
    // The hint describes the last attempt, so the first edit of the address removes it.
    connect(_address, &QLineEdit::textChanged, _hint, &QWidget::hide);
    // The widgets above were created with empty captions; this callback is the one place that
    // fills them in.
    TextBinding::bind(this, [this, title, cancel] {
        title->setText(t().note().link().title());
        _text->setPlaceholderText(t().note().link().text());
        _address->setPlaceholderText(t().note().link().address());
        _hint->setText(t().note().link().invalid());
        cancel->setText(t().common().cancel());
        _apply->setText(t().note().link().apply());
    });
    setMainAction(_apply);
    setEscapeCancels(true);
    (hasSelection ? _address : _text)->setFocus();
}

void NoteLinkDialog::apply() {
    const QString typed = _address->text().trimmed();
    const QString address = webAddress(typed);
    // Over a selection an empty address takes its link away; anything else must be a web address.
    if (address.isEmpty() && !(typed.isEmpty() && _hasSelection)) {
        _hint->show();
        _address->setFocus();
        return;
    }
    // Stored before accept(), because whoever reacts to the dialog closing reads these values.
    _chosenAddress = address;
    _chosenText = _hasSelection ? QString() : _text->text();
    accept();
}

} // namespace kivelo
