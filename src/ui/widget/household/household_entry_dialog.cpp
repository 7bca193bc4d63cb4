/*
 * Runs the form that creates, edits or deletes one expense or income of the household budget. The
 * three constructors set the mode and the stored entry, then call build(), which lays out the
 * fields, fills them and watches the providers whose changes redraw the category and payer boxes.
 * Receipt changes are only collected in _receipts and are handed to the expense notifier on save.
 * Saving, deleting and picking a date are static coroutines that take the dialog as an argument
 * and check a QPointer after waiting, because the dialog can be destroyed in the meantime. An edit
 * or deletion reports back through a callback, while a new entry invalidates the affected
 * providers itself.
 */
#include "ui/widget/household/household_entry_dialog.h"

#include "data/household_data_source.h"
#include "data/image_data_source.h"
#include "design_system/material_icon.h"
#include "foundation/core/exception.h"
#include "foundation/core/uuid.h"
#include "i18n/locale_settings.h"
#include "state/calendar/calendar_state.h"
#include "state/household/expense_notifier.h"
#include "state/household/household_state.h"
#include "ui/components/confirm_dialog.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/household/household_dialog_kit.h"
#include "widgets/date_picker.h"
#include "widgets/network_image.h"
#include "widgets/progress_ring.h"
#include "foundation/core/app_clock.h"
#include "foundation/core/household_zone.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace kivelo {

using namespace Qt::StringLiterals;
namespace Kit = HouseholdDialogKit;

namespace {

// Side of a receipt tile in pixels. The badge position, the decoding size and the height of the
// receipt strip are derived from it.
constexpr int kTile = 80;

// Holds the one picker shared by the dialogs. It is a function-local static, so it is created on
// first use, and the returned reference lets setFilePicker() swap it.
HouseholdEntryDialog::FilePicker &filePicker() {
    static HouseholdEntryDialog::FilePicker picker = [](QWidget *parent) {
        return QFileDialog::getOpenFileNames(parent, QString(), QString(),
                                             u"Images (*.bmp *.gif *.jpeg *.jpg *.png *.webp *.heic)"_s);
    };
    return picker;
}

// One receipt, 80 x 80 and cropped to fill: a picked file from disk, or a stored picture through
// the image cache (keyed by the picture's id, the signed address changes each time). The badge in
// the corner takes it out of the form.
class ReceiptTile : public QWidget {
public:
    // The callback belongs to the owner of the tile: the tile neither knows which receipt it shows
    // nor removes itself.
    ReceiptTile(std::function<void()> onRemove, QWidget *parent) : QWidget(parent) {
        setFixedSize(kTile, kTile);
        auto *badge = new QPushButton(this);
        badge->setObjectName(u"householdReceiptRemove"_s);
        badge->setFixedSize(20, 20);
        // The badge spans x = 56 to 76 of the 80 pixels and starts 4 pixels from the top, which
        // leaves the same 4 pixel gap at the right edge.
        badge->setGeometry(kTile - 24, 4, 20, 20);
        badge->setCursor(Qt::PointingHandCursor);
        badge->setFlat(true);
        badge->setAutoDefault(false);
        badge->setStyleSheet(u"QPushButton { border: none; border-radius: 10px; background: rgba(0,0,0,138); }"_s);
        badge->setIcon(QIcon(MaterialIcon::pixmap(u"close"_s, 16, Qt::white, 2.0)));
        badge->setIconSize(QSize(16, 16));
        connect(badge, &QPushButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    }

    // Decodes the file close to tile size instead of in full, so a large photo does not stay in
    // memory. A file that cannot be read leaves _image null and sets _failed, which paintEvent()
    // shows as an icon.
    void showFile(const QString &path) {
        QImageReader reader(path);
        // Applies the orientation stored in the photo. The scaled size covers a square, so it
        // still covers the tile when the picture is turned by 90 degrees.
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        // Expanding makes the shorter side 80: a 4000 x 2000 photo is read as 160 x 80. When the
        // format cannot tell its size beforehand, the picture is read unscaled and paintEvent()
        // does the fitting.
        if (size.isValid()) reader.setScaledSize(size.scaled(kTile, kTile, Qt::KeepAspectRatioByExpanding));
        _image = reader.read();
        _failed = _image.isNull();
        update();
    }

    // Puts a child picture over the tile's own painting and asks for its address in the
    // background. _image stays null here, so the grey ground is what shows behind the picture.
    void showStored(const AppImage &image, std::shared_ptr<ImageDataSource> source) {
        auto *picture = new NetworkImage(this);
        picture->setGeometry(rect());
        // The picture covers the whole tile and was created after the badge, so without this it
        // would hide the badge.
        picture->lower();
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // renderReceipts() may delete this tile while the address is still being fetched; the
        // guard then reads null in sign().
        QPointer<NetworkImage> guard = picture;
        const QString key = image.id();
        launch(sign(std::move(source), image.filePath(), guard, key), u"ReceiptTile"_s);
    }

protected:
    // Draws the decoded file, or a grey ground when there is none. The clip rounds the corners of
    // both, and the error icon appears only after a failed showFile().
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 8, 8);
        p.setClipPath(clip);
        if (!_image.isNull()) {
            const QSize s = _image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            // Centres the covering size, so the overhang is cut equally on both sides: a 160 x 80
            // picture is drawn from x = -40, and its middle 80 pixels are visible.
            p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), _image);
        } else {
            p.fillRect(rect(), QColor(0xE0, 0xE0, 0xE0));
            if (_failed) {
                MaterialIcon::paint(p, QRectF(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24), u"error_outline"_s,
                                    QColor(0x75, 0x75, 0x75));
            }
        }
    }

private:
    // Static and with parameters by value, so the coroutine owns what it needs and never touches
    // the tile, which may be gone by the time the address arrives.
    static QCoro::Task<void> sign(std::shared_ptr<ImageDataSource> source, QString path, QPointer<NetworkImage> picture,
                                  QString key) {
        QUrl url;
        try {
            // A failure is swallowed on purpose of the form staying usable: url stays empty and
            // the picture is still given its key.
            url = QUrl(co_await source->getSignedUrl(path));
        } catch (const std::exception &) {
        }
        if (!picture) co_return;
        picture->setSource(key, url);
    }

    // Set by showFile() only; null for a stored picture.
    QImage _image;
    bool _failed = false;
};

// Builds the visible name of a category. An empty emoji counts as none: "🍞" and "Food" give "🍞
// Food", no emoji with the fallback "💰" gives "💰 Food", and with an empty fallback the name stands
// alone without a leading blank.
QString categoryText(const std::optional<QString> &emoji, const QString &name, const QString &fallback) {
    const QString mark = emoji && !emoji->isEmpty() ? *emoji : fallback;
    return mark.isEmpty() ? name : mark + u" "_s + name;
}

} // namespace

// Replaces the picker for the whole process, including dialogs that are already open, because the
// picker is looked up at the click. It must be callable, since the click handler calls it without
// a check.
void HouseholdEntryDialog::setFilePicker(FilePicker picker) { filePicker() = std::move(picker); }

// Opens an empty form. _attempts is created once per dialog and passed along on each save from it,
// so a second try after a failure works with the same object as the first.
HouseholdEntryDialog::HouseholdEntryDialog(ProviderContainer &container, bool isExpense,
                                           std::optional<QString> initialCategoryId, QWidget *parent)
    : DialogFrame(isExpense ? 500 : 480, parent), _ref(container, this), _isExpense(isExpense),
      _initialCategoryId(std::move(initialCategoryId)), _attempts(std::make_shared<NewExpenseAttempts>()),
      _date(AppClock::now()), _receipts(std::make_shared<ExpenseReceiptChanges>()) {
    build();
}

// Opens a stored expense for editing. _attempts stays null in this mode, as only the creating
// branches of runSubmit() read it. _expense must be set before build(), which fills the fields
// from it.
HouseholdEntryDialog::HouseholdEntryDialog(ProviderContainer &container, Expense expense,
                                           std::function<void()> onUpdated, std::function<void()> onDeleted,
                                           QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this), _isExpense(true), _editing(true), _expense(std::move(expense)),
      _onUpdated(std::move(onUpdated)), _onDeleted(std::move(onDeleted)),
      _receipts(std::make_shared<ExpenseReceiptChanges>()) {
    _initialCategoryId = _expense->expenseCategoryId();
    _date = _expense->date().toDateTime();
    build();
}

// Opens a stored income for editing. Incomes have no receipts, yet _receipts is still created
// because the unsaved input check reads it in every mode.
HouseholdEntryDialog::HouseholdEntryDialog(ProviderContainer &container, Income income,
                                           std::function<void()> onUpdated, std::function<void()> onDeleted,
                                           QWidget *parent)
    : DialogFrame(500, parent), _ref(container, this), _isExpense(false), _editing(true), _income(std::move(income)),
      _onUpdated(std::move(onUpdated)), _onDeleted(std::move(onDeleted)),
      _receipts(std::make_shared<ExpenseReceiptChanges>()) {
    _initialCategoryId = _income->incomeCategoryId();
    _date = _income->date().toDateTime();
    build();
}

HouseholdEntryDialog::~HouseholdEntryDialog() = default;

// The order matters: the widgets come first, then the stored values, then the unsaved input check
// that compares against them, and last the provider watches and first renders, which need the
// finished widgets. Each constructor calls it once, after its members are set.
void HouseholdEntryDialog::build() {
    setObjectName(_isExpense ? (_editing ? u"expenseEditDialog"_s : u"expenseFormPanel"_s)
                             : (_editing ? u"incomeEditDialog"_s : u"incomeFormPanel"_s));
    const auto &h = t().household();
    const auto &common = t().common();
    setCardMaximumHeight(_editing ? 600 : 700);
    QVBoxLayout *outer = cardLayout();
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const QString title = _isExpense ? (_editing ? h.expense().edit() : h.expense().register_())
                                     : (_editing ? h.income().edit() : h.income().register_());
    auto *titles = Kit::titleRow(this, title, DialogFrame::closeButton(this, [this] { reject(); }));
    titles->setContentsMargins(24, 20, 16, 12);
    outer->addLayout(titles);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    auto *body = new QWidget(scroll);
    Kit::styleFields(body);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 4, 24, 8);
    column->setSpacing(0);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    // Kept for fitBody(), which renderReceipts() also calls whenever the strip changes.
    _scroll = scroll;
    _body = body;
    const QString required = _editing ? QString() : u" *"_s;

    _name = new QLineEdit(body);
    _name->setObjectName(u"householdEntryName"_s);
    if (!_editing) _name->setPlaceholderText(_isExpense ? h.expense().nameHint() : h.income().nameHint());
    Kit::addCaptioned(column, common.name() + required, _name);

    _amount = Kit::amountField(body, _editing ? QString() : (_isExpense ? u"例: 1000"_s : u"例: 250000"_s));
    _amount->setObjectName(u"householdEntryAmount"_s);
    Kit::addCaptioned(column, common.amount() + required, _amount);

    _dateButton = new QPushButton(body);
    _dateButton->setObjectName(u"householdEntryDate"_s);
    _dateButton->setAutoDefault(false);
    _dateButton->setCursor(Qt::PointingHandCursor);
    _dateButton->setIcon(QIcon(MaterialIcon::pixmap(u"calendar_today"_s, 18, UiKit::colors().secondaryLabel(), 2.0)));
    // Qt puts a button's icon before its text, so laying the button out against the dialog's
    // direction moves the calendar icon to the far end.
    _dateButton->setLayoutDirection(layoutDirection() == Qt::RightToLeft ? Qt::LeftToRight : Qt::RightToLeft);
    connect(_dateButton, &QPushButton::clicked, this, [this] { launch(pickDate(this), u"HouseholdEntryDialog"_s); });
    Kit::addCaptioned(column, common.date() + required, _dateButton);
    // Called for the button's text. It also overwrites _date with a moment derived from the day
    // alone, so the lines below put the exact one back; otherwise saving an entry with its date
    // untouched would lose its time of day.
    setDate(_date.date());
    if (!_editing) _date = AppClock::now(); // the moment of opening, time of day included
    if (_expense) _date = _expense->date().toDateTime();
    if (_income) _date = _income->date().toDateTime();

    auto *categoryHolder = new QWidget(body);
    auto *categoryColumn = new QVBoxLayout(categoryHolder);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    _category = new QComboBox(categoryHolder);
    _category->setObjectName(u"householdEntryCategory"_s);
    _category->setPlaceholderText(h.category().selectCategory());
    categoryColumn->addWidget(_category);
    Kit::addCaptioned(column, common.category() + required, categoryHolder);
    connect(_category, &QComboBox::activated, this, [this] { _categoryChosen = true; });

    // Only a new expense asks who paid. In the other modes _payer and _payerRow stay null, so code
    // that uses them has to check _payer first.
    if (_isExpense && !_editing) {
        _payerRow = new QWidget(body);
        auto *payerColumn = new QVBoxLayout(_payerRow);
        payerColumn->setContentsMargins(0, 0, 0, 0);
        payerColumn->setSpacing(0);
        _payer = new QComboBox(_payerRow);
        _payer->setObjectName(u"householdEntryPayer"_s);
        _payer->setPlaceholderText(h.expense().selectPayer());
        Kit::addCaptioned(payerColumn, h.expense().payerLabel(), _payer);
        column->addWidget(_payerRow);
        // Hidden until renderPayers() finds group members to offer.
        _payerRow->hide();
    }

    _note = new QPlainTextEdit(body);
    _note->setObjectName(u"householdEntryNote"_s);
    _note->setTabChangesFocus(true);
    if (!_editing) _note->setPlaceholderText(common.enterMemo());
    // Room for three lines of text plus 30 pixels for padding and border: with a line spacing of
    // 20 the field is 90 high.
    _note->setFixedHeight(QFontMetrics(_note->font()).lineSpacing() * 3 + 30);
    Kit::addCaptioned(column, _editing ? h.memoOptional() : common.memo(), _note);

    // For an income _receiptRow stays null, and renderReceipts() returns at once.
    if (_isExpense) {
        auto *box = new QWidget(body);
        box->setObjectName(u"householdReceipts"_s);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        auto *head = new QHBoxLayout();
        head->addWidget(UiKit::label(t().mood().photo(), 14, QFont::Medium, AppColorSlot::label, box), 1);
        auto *add = UiKit::iconButton(u"add_photo_alternate"_s, 22, AppColorSlot::primary, box);
        add->setObjectName(u"householdAddReceipt"_s);
        add->setToolTip(t().mood().addPhoto());
        connect(add, &QPushButton::clicked, this, [this] { addFiles(filePicker()(this)); });
        head->addWidget(add);
        boxColumn->addLayout(head);
        _receiptStrip = new QWidget(box);
        _receiptRow = new QHBoxLayout(_receiptStrip);
        _receiptRow->setContentsMargins(0, 4, 0, 0);
        _receiptRow->setSpacing(8);
        auto *stripScroll = new QScrollArea(box);
        stripScroll->setFrameShape(QFrame::NoFrame);
        stripScroll->setWidgetResizable(true);
        // The row takes 4 pixels of top margin and 80 of tile out of 102, which leaves 18 for the
        // horizontal scroll bar.
        stripScroll->setFixedHeight(kTile + 22);
        stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        stripScroll->setWidget(_receiptStrip);
        stripScroll->setObjectName(u"householdReceiptStrip"_s);
        boxColumn->addWidget(stripScroll);
        column->addWidget(box);
    }
    column->addStretch();

    auto *buttons = new QHBoxLayout();
    buttons->setContentsMargins(16, 8, 16, 16);
    if (_editing) {
        _delete = UiKit::textButton(u"delete"_s, common.delete_(), AppColorSlot::red, this);
        _delete->setObjectName(u"householdEntryDelete"_s);
        _delete->setAutoDefault(false);
        connect(_delete, &QPushButton::clicked, this, [this] { launch(runDelete(this), u"HouseholdEntryDialog"_s); });
        buttons->addWidget(_delete);
    }
    buttons->addStretch();
    auto *cancel = UiKit::textButton(QString(), common.cancel(), AppColorSlot::secondaryLabel, this);
    cancel->setObjectName(u"householdEntryCancel"_s);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addSpacing(8);
    _save = Kit::busyButton(saveText(), _isExpense ? AppColorSlot::orange : AppColorSlot::green, this);
    _save->setObjectName(u"householdEntrySave"_s);
    connect(_save, &QPushButton::clicked, this, [this] { launch(runSubmit(this), u"HouseholdEntryDialog"_s); });
    buttons->addWidget(_save);
    outer->addLayout(buttons);

    if (_expense) {
        _name->setText(_expense->name());
        // Remembers the rounded text as shown. A stored 1234.5 appears as 1235; as long as the
        // field still reads 1235, the form counts as unchanged and runSubmit() sends 1234.5.
        _initialAmountText = Kit::amountText(_expense->amount());
        _note->setPlainText(_expense->note().value_or(QString()));
    } else if (_income) {
        _name->setText(_income->name());
        _initialAmountText = Kit::amountText(_income->amount());
        _note->setPlainText(_income->note().value_or(QString()));
    }
    _amount->setText(_initialAmountText);

    // Escape and a click outside never throw typed input away: only Cancel and the close button do.
    setUnsavedInputCheck([this] {
        // When editing, fields are compared with the stored entry, and a missing note equals an
        // empty one. The date and the category do not count as unsaved input.
        if (_editing) {
            const QString name = _expense ? _expense->name() : _income->name();
            const QString note = (_expense ? _expense->note() : _income->note()).value_or(QString());
            return _name->text() != name || _amount->text() != _initialAmountText || _note->toPlainText() != note ||
                   !_receipts->added.isEmpty() || !_receipts->removed.isEmpty();
        }
        // A new form starts empty, so any text or picked file counts. Removals need no check,
        // because there are no stored receipts yet.
        return !_name->text().isEmpty() || !_amount->text().isEmpty() || !_note->toPlainText().isEmpty() ||
               !_receipts->added.isEmpty();
    });

    if (_isExpense) {
        _ref.watch(expenseCategoriesProvider, [this] { renderCategories(); });
    } else {
        _ref.watch(incomeCategoriesProvider, [this] { renderCategories(); });
    }
    // Draws the current state right away, be it the list, the ring or an error; the watch above
    // handles later changes.
    renderCategories();
    if (_payer) {
        _ref.watch(groupMembersProvider, [this] { renderPayers(); });
        renderPayers();
    }
    renderReceipts();
    fitBody();
}

// The caps lie below the card heights of 600 and 700 set in build(), which leaves 160 or 120
// pixels for the title and the buttons. A body of 500 asks for 508 in a new form but is held at
// 440 when editing, and scrolls.
void HouseholdEntryDialog::fitBody() { HouseholdDialogKit::fitScroll(_scroll, _body, _editing ? 440 : 580); }

// Used for building the button and again by setSaving(), since the busy state clears the button's
// text.
QString HouseholdEntryDialog::saveText() const { return _editing ? t().common().save() : t().common().register_(); }

QDate HouseholdEntryDialog::date() const { return _date.date(); }

// Stores the day as a moment through HouseholdZone and shows it on the button. The text is made
// from the day's own year, month and day, not from the stored moment.
void HouseholdEntryDialog::setDate(const QDate &day) {
    _date = HouseholdZone::at(day);
    _dateButton->setText(UiKit::formatDate(Timestamp::local(day.year(), day.month(), day.day()), u"yMMMd"_s));
}

// None without a selection or with an empty id. Before the first list arrives the combo box is
// empty, so saving that early ends in a message instead of a write.
std::optional<QString> HouseholdEntryDialog::selectedCategory() const {
    if (_category->currentIndex() < 0) return std::nullopt;
    const QString id = _category->currentData().toString();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

// Redraws the category field from its provider: the list when there is one, otherwise the error or
// the progress ring. It runs again on every provider change, so it must carry the user's choice
// over.
void HouseholdEntryDialog::renderCategories() {
    // A filled box keeps what is selected now, even if that is nothing; an empty box starts from
    // the category given to the constructor.
    const std::optional<QString> keep = _category->count() > 0 ? selectedCategory() : _initialCategoryId;
    struct Entry {
        QString id;
        QString text;
    };
    QList<Entry> entries;
    bool loaded = false;
    bool failed = false;
    const QString fallback = _editing ? QString() : (_isExpense ? u"💰"_s : u"💵"_s);
    if (_isExpense) {
        const auto &value = _ref.read(expenseCategoriesProvider);
        loaded = value.hasValue();
        // An error counts only when there is no list at all. If a refresh fails while an earlier
        // list is still held, that list stays in use.
        failed = value.hasError() && !loaded;
        if (loaded) {
            for (const auto &c : *value.valueOrNull()) entries.append({c.id(), categoryText(c.emoji(), c.name(), fallback)});
        }
    } else {
        const auto &value = _ref.read(incomeCategoriesProvider);
        loaded = value.hasValue();
        failed = value.hasError() && !loaded;
        if (loaded) {
            for (const auto &c : *value.valueOrNull()) entries.append({c.id(), categoryText(c.emoji(), c.name(), fallback)});
        }
    }
    // An entry whose category is not in the list (deleted, or of the other book) keeps it: it is
    // offered first, under the name stored with the entry, instead of moving the entry elsewhere.
    if (_editing && loaded && _initialCategoryId) {
        // Without this test a listed category would appear twice, once from the list and once from
        // the entry.
        const bool listed = std::any_of(entries.begin(), entries.end(),
                                        [this](const Entry &e) { return e.id == *_initialCategoryId; });
        if (!listed) {
            // Shown when the entry carries only the id of its category. The id is still the item's
            // data, so saving keeps the category.
            QString name = u"-"_s;
            if (_expense && _expense->expenseCategory()) {
                name = categoryText(_expense->expenseCategory()->emoji(), _expense->expenseCategory()->name(), QString());
            } else if (_income && _income->incomeCategory()) {
                name = categoryText(_income->incomeCategory()->emoji(), _income->incomeCategory()->name(), QString());
            }
            entries.prepend({*_initialCategoryId, name});
        }
    }
    // The old ring or message goes first in every case, so repeated renders never stack several of
    // them in the holder.
    if (_categoryStatus) {
        _categoryStatus->deleteLater();
        _categoryStatus = nullptr;
    }
    _category->setVisible(loaded);
    // Returns before the combo box is cleared: it is only hidden, and the selection is still there
    // when the list comes back.
    if (!loaded) {
        auto *holder = _category->parentWidget();
        if (failed) {
            auto *label = UiKit::label(_editing ? t().error().generic(_isExpense ? _ref.read(expenseCategoriesProvider).errorText()
                                                                                  : _ref.read(incomeCategoriesProvider).errorText())
                                                : t().error().loadCategoriesFailed(),
                                       13, QFont::Normal, AppColorSlot::red, holder);
            label->setWordWrap(true);
            _categoryStatus = label;
        } else {
            _categoryStatus = new ProgressRing(20, 2, AppColorSlot::primary, holder);
        }
        holder->layout()->addWidget(_categoryStatus);
        return;
    }
    const QSignalBlocker block(_category);
    _category->clear();
    for (const Entry &e : entries) _category->addItem(e.text, e.id);
    // findData() gives -1 for an id that is no longer offered. The box then shows its placeholder
    // and runSubmit() asks for a category, rather than the first one being taken silently.
    int index = keep ? _category->findData(*keep) : -1;
    _category->setCurrentIndex(index);
}

// Fills the payer box from the group members and hides the row when there are none or they are not
// loaded.
void HouseholdEntryDialog::renderPayers() {
    const auto &value = _ref.read(groupMembersProvider);
    const bool show = value.hasValue() && !value.valueOrNull()->isEmpty();
    _payerRow->setVisible(show);
    if (!show) return;
    const QString keep = _payer->currentData().toString();
    const QSignalBlocker block(_payer);
    _payer->clear();
    // The first item has an empty id, which runSubmit() reads as no payer.
    _payer->addItem(t().common().unselected(), QString());
    for (const User &member : *value.valueOrNull()) _payer->addItem(member.name().value_or(QString()), member.id());
    // A member who has left the group gives -1, which max() turns into 0, the unselected item. On
    // the first render the kept id is empty and finds that item too.
    _payer->setCurrentIndex(std::max(0, _payer->findData(keep)));
}

// Counts the receipts the entry would have after saving: with 3 stored, 1 of them marked for
// removal, and 2 picked files the result is 4.
int HouseholdEntryDialog::receiptCount() const {
    int stored = 0;
    if (_expense) {
        for (const AppImage &image : ExpenseExtension::images(*_expense)) {
            const bool removed = std::any_of(_receipts->removed.begin(), _receipts->removed.end(),
                                             [&](const AppImage &r) { return r.id() == image.id(); });
            if (!removed) ++stored;
        }
    }
    return stored + int(_receipts->added.size());
}

QStringList HouseholdEntryDialog::pickedFiles() const { return _receipts->added; }

// A cancelled file dialog gives an empty list and changes nothing. Paths are appended as they
// come, so a file picked twice is listed twice.
void HouseholdEntryDialog::addFiles(const QStringList &paths) {
    if (paths.isEmpty()) return;
    _receipts->added.append(paths);
    renderReceipts();
}

// The index refers to the current list of picked files. Removing one shifts those behind it, so
// the strip is rebuilt at once to give the tiles fresh indexes.
void HouseholdEntryDialog::removePickedFile(int index) {
    if (index < 0 || index >= _receipts->added.size()) return;
    _receipts->added.removeAt(index);
    renderReceipts();
}

// Only notes the wish: the picture leaves the form now, but the change is passed on with the save,
// so cancelling keeps it. An unknown id marks nothing.
void HouseholdEntryDialog::markStoredForRemoval(const QString &imageId) {
    if (!_expense) return;
    for (const AppImage &image : ExpenseExtension::images(*_expense)) {
        if (image.id() == imageId) {
            _receipts->removed.append(image);
            break;
        }
    }
    renderReceipts();
}

// Rebuilds the strip from scratch: stored receipts not marked for removal come first, then the
// picked files in their order.
void HouseholdEntryDialog::renderReceipts() {
    if (!_receiptRow) return;
    while (QLayoutItem *item = _receiptRow->takeAt(0)) {
        // This may run inside the click handler of the tile being removed, so the tile must
        // outlive the call. The stretch at the end of the row is an item without a widget.
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    int shown = 0;
    if (_expense) {
        for (const AppImage &image : ExpenseExtension::images(*_expense)) {
            const bool removed = std::any_of(_receipts->removed.begin(), _receipts->removed.end(),
                                             [&](const AppImage &r) { return r.id() == image.id(); });
            if (removed) continue;
            const QString id = image.id();
            auto *tile = new ReceiptTile([this, id] { markStoredForRemoval(id); }, _receiptStrip);
            tile->setObjectName(u"householdStoredReceipt"_s);
            tile->showStored(image, _ref.read(imageDataSourceProvider));
            _receiptRow->addWidget(tile);
            ++shown;
        }
    }
    for (int i = 0; i < _receipts->added.size(); ++i) {
        auto *tile = new ReceiptTile([this, i] { removePickedFile(i); }, _receiptStrip);
        tile->setObjectName(u"householdPickedReceipt"_s);
        tile->showFile(_receipts->added.at(i));
        _receiptRow->addWidget(tile);
        ++shown;
    }
    _receiptRow->addStretch();
    // A scroll area places its widget in a viewport, so the strip's grandparent is the scroll area
    // itself, which is hidden as a whole when empty.
    _receiptStrip->parentWidget()->parentWidget()->setVisible(shown > 0);
    if (_scroll) fitBody();
}

// Keeps the flag and the button together: the flag stops a second runSubmit() and the button shows
// the ring.
void HouseholdEntryDialog::setSaving(bool saving) {
    _saving = saving;
    Kit::setBusy(_save, saving, saveText());
}

QCoro::Task<void> HouseholdEntryDialog::submit() { return runSubmit(this); }
QCoro::Task<void> HouseholdEntryDialog::confirmDelete() { return runDelete(this); }

// Validates, writes, then closes the form or reports the failure. The inputs are copied into
// locals before the first wait, and after it nothing of the dialog is used until the guard has
// been checked.
QCoro::Task<void> HouseholdEntryDialog::runSubmit(HouseholdEntryDialog *self) {
    if (self->_saving) co_return;
    QPointer<HouseholdEntryDialog> guard(self);
    const QString name = self->_name->text();
    const QString amountText = self->_amount->text();
    const std::optional<QString> categoryId = self->selectedCategory();
    const auto &v = t().validation();
    QString problem;
    // Editing gives one message for whatever is missing, while a new entry names the first missing
    // field, in the order name, amount, category.
    if (self->_editing) {
        if (name.isEmpty() || amountText.isEmpty() || !categoryId) problem = t().household().requiredFieldsError();
    } else if (name.isEmpty()) {
        problem = v.enterName();
    } else if (amountText.isEmpty()) {
        problem = v.enterAmount();
    }
    // An untouched amount keeps the stored value exactly (a fraction is not rounded away).
    std::optional<double> amount = Kit::readAmount(amountText);
    if (self->_editing && amountText == self->_initialAmountText) {
        amount = self->_expense ? self->_expense->amount() : self->_income->amount();
    }
    // Zero is a valid entry (a free item, a refund booked elsewhere); anything that is not a plain
    // amount is refused rather than stored as another number.
    if (problem.isEmpty() && !amount) problem = v.enterValidAmount();
    if (problem.isEmpty() && !categoryId) problem = v.selectCategory();
    if (!problem.isEmpty()) {
        Kit::showError(self, problem);
        co_return;
    }
    const QString noteText = self->_note->toPlainText();
    const std::optional<QString> note = noteText.isEmpty() ? std::nullopt : std::optional<QString>(noteText);
    const Timestamp date = Timestamp::fromDateTime(self->_date);
    // Set before the first wait, so a second click during the write finds _saving and returns.
    self->setSaving(true);

    // The exception is only stored in the handler, because showing it needs the dialog and the
    // guard has to be checked first.
    std::exception_ptr failure;
    try {
        if (self->_isExpense) {
            auto notifier = self->_ref.read(expenseNotifierProvider);
            if (self->_editing) {
                QCoro::Task<void> write = notifier->updateExpense(self->_expense->id(), name, *amount, date,
                                                                  *categoryId, note, self->_receipts);
                co_await write;
            } else {
                std::optional<QString> payer;
                // The row can be hidden while the box still holds an earlier choice, so a payer is
                // taken only when the user can see it.
                if (self->_payer && self->_payerRow->isVisible() && !self->_payer->currentData().toString().isEmpty()) {
                    payer = self->_payer->currentData().toString();
                }
                QCoro::Task<std::optional<QString>> write = notifier->createExpense(
                    self->_attempts, name, *amount, date, *categoryId, note, payer, self->_receipts->added);
                co_await write;
            }
        } else {
            auto source = self->_ref.read(householdDataSourceProvider);
            if (self->_editing) {
                QCoro::Task<void> write = source->updateIncome(self->_income->id(), *categoryId, name, *amount, date, note);
                co_await write;
            } else {
                // The id comes from _attempts, which lives as long as the dialog, and not from a
                // fresh object per click.
                QCoro::Task<void> write =
                    source->createIncome(date, *categoryId, name, note, *amount, self->_attempts->entry.id());
                co_await write;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // If the dialog is gone, the write has already ended and there is nothing left to update, so
    // neither a message nor a callback follows.
    if (!guard) co_return;
    self->setSaving(false);
    if (failure) {
        // The update works on the same _receipts object as the form, so the strip is redrawn from
        // what it holds after the failure. The form stays open with its input for another try.
        self->renderReceipts();
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    if (self->_editing) {
        // Copied before accept(), so the call below does not depend on the dialog still existing.
        // Refreshing the views after an edit is left to this callback.
        const auto onUpdated = self->_onUpdated;
        self->accept();
        if (onUpdated) onUpdated();
        co_return;
    }
    // Marks what shows entries of this kind as outdated. The balance history appears in both
    // branches because it depends on expenses and incomes alike.
    if (self->_isExpense) {
        self->_ref.invalidate(monthlyExpensesAndBudgetsProvider);
        self->_ref.invalidate(totalExpenseProvider);
        self->_ref.invalidate(expenseForMonthProvider);
        self->_ref.invalidate(pastFourMonthsExpensesProvider);
        self->_ref.invalidate(balanceHistoryProvider);
    } else {
        self->_ref.invalidate(monthlyIncomesAndBudgetsProvider);
        self->_ref.invalidate(totalIncomeProvider);
        self->_ref.invalidate(incomeForMonthProvider);
        self->_ref.invalidate(pastFourMonthsIncomesProvider);
        self->_ref.invalidate(balanceHistoryProvider);
    }
    // The message has to outlive the dialog, so it is anchored to the parent; both it and the text
    // are fetched before accept().
    QWidget *anchor = self->parentWidget();
    const QString done = self->_isExpense ? t().household().expense().registered() : t().household().income().registered();
    self->accept();
    Kit::showSuccess(anchor, done);
}

// Asks for confirmation, deletes and closes. It does nothing for a new entry, which has no stored
// record and no delete button, or while a save or another deletion is running.
QCoro::Task<void> HouseholdEntryDialog::runDelete(HouseholdEntryDialog *self) {
    if (self->_deleting || self->_saving || !self->_editing) co_return;
    QPointer<HouseholdEntryDialog> guard(self);
    const auto &h = t().household();
    QCoro::Task<bool> ask = ConfirmDialog::ask(
        self, self->_isExpense ? h.expense().delete_() : h.income().delete_(),
        self->_isExpense ? h.expense().deleteConfirmLong() : h.income().deleteConfirmLong(), t().common().delete_());
    const bool yes = co_await ask;
    // The dialog may have vanished while the question was open, so the guard is tested before the
    // answer counts.
    if (!guard || !yes) co_return;
    self->_deleting = true;
    self->_delete->setEnabled(false);
    std::exception_ptr failure;
    try {
        if (self->_isExpense) {
            auto notifier = self->_ref.read(expenseNotifierProvider);
            QCoro::Task<void> write = notifier->deleteExpense(self->_expense->id());
            co_await write;
        } else {
            auto source = self->_ref.read(householdDataSourceProvider);
            QCoro::Task<void> write = source->deleteIncome(self->_income->id());
            co_await write;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard) co_return;
    // Put back before the outcome is looked at, so after a failure the user can try the deletion
    // again.
    self->_deleting = false;
    self->_delete->setEnabled(true);
    if (failure) {
        Kit::showError(self, t().error().generic(Exception::textOf(failure)));
        co_return;
    }
    // Taken out before accept() for the same reason as the update callback in runSubmit().
    const auto onDeleted = self->_onDeleted;
    self->accept();
    if (onDeleted) onDeleted();
}

// Lets the user choose a day and passes it to setDate(). Dismissing the picker leaves _date alone
// with its time of day, whereas accepting replaces it even when the day is the same.
QCoro::Task<void> HouseholdEntryDialog::pickDate(HouseholdEntryDialog *self) {
    const QDate minimum = self->_editing ? QDate(2020, 1, 1) : QDate(2000, 1, 1);
    // 31,536,000 seconds are 365 days of 86,400, so an edit may move an entry up to a year ahead:
    // on 1 March 2024 the last day offered is 1 March 2025.
    const QDate maximum = self->_editing ? AppClock::now().addSecs(31'536'000).date() : QDate(2100, 1, 1);
    // A stored date outside the range opens at the nearest allowed day; it changes only on a pick.
    const QDate initial = std::clamp(self->_date.date(), minimum, maximum);
    // The picker is a child of the dialog and is destroyed with it, hence a guard for each of
    // them.
    QPointer<DatePickerDialog> picker = new DatePickerDialog(initial, minimum, maximum, self);
    QPointer<HouseholdEntryDialog> guard(self);
    picker->open();
    // open() returns at once, so the coroutine waits here for the picker's finished signal and its
    // result code.
    const int result = co_await qCoro(picker.data(), &QDialog::finished);
    if (!guard || !picker) co_return;
    if (result == QDialog::Accepted) self->setDate(picker->selectedDate());
}

} // namespace kivelo
