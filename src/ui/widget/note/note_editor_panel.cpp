#include "ui/widget/note/note_editor_panel.h"

#include "data/note_data_source.h"
#include "foundation/core/exception.h"
#include "foundation/core/worker_threads.h"
#include "design_system/app_theme.h"
#include "design_system/drawn_text.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "design_system/theme_binding.h"
#include "i18n/text_binding.h"
#include "i18n/translation_provider.h"
#include "repository/note_repository.h"
#include "state/note/note_state.h"
#include "supabase/supabase_client.h"
#include "ui/components/loading_view.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/note/note_link_dialog.h"
#include "widgets/network_image_cache.h"
#include "widgets/rich_text/delta_document.h"
#include "widgets/rich_text/safe_text_document.h"
#include "widgets/snack_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QCache>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QTimerEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>
#include <utility>

#include <qcoro/qcorosignal.h>

namespace kivelo {

using namespace Qt::StringLiterals;

// A note's document as the editor shows it, with what the unsaved mark compares against.
struct BuiltNoteDocument {
    SafeTextDocument *document = nullptr;
    bool whole = true;
    QTextOption::WrapMode wrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;
    QString initialContent;
    int initialLength = 0;
    // Only the note's first screen, shown while the rest is built: read only, and replaced.
    bool firstScreen = false;
    // Found where the document is built, so that the window's thread need not look through every
    // line of a long note for them: the numbers of the lines holding a link, and the names of the
    // pictures (each once, in the order they appear).
    QList<int> linkBlocks;
    QStringList pictures;
};

// Draws the links of a document as links: underlined (their format says so) and in the theme's
// accent colour, so that a link no longer looks like underlined text. The colour is laid over the
// lines as they are drawn, never written into the document: a theme change recolours every link
// at once, and neither the stored note, the unsaved mark nor the undo history sees it. Only the
// lines that hold a link are touched; a line is looked at again whenever its text or formats
// change, and one that lost its link loses its colour then.
class NoteLinkLook : public QObject {
public:
    explicit NoteLinkLook(QObject *parent) : QObject(parent) {}

    // `linkBlocks`: the numbers of the document's lines that hold a link. A document not yet shown
    // carries no colour of ours, so its other lines are left alone: each line's layout is made
    // only as it is needed (looking at all 60,000 lines of a long note held the window for 20 ms).
    void attach(QTextDocument *document, const QList<int> &linkBlocks) {
        if (_document != nullptr) _document->disconnect(this);
        _document = document;
        if (_document == nullptr) return;
        connect(_document, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
            lookAt(from, from + added);
        });
        for (const int number : linkBlocks) paint(_document->findBlockByNumber(number), false);
    }

    void setColor(const QColor &color) {
        if (color == _color) return;
        _color = color;
        if (_document == nullptr) return;
        // Every line that still holds a colour holds a link (a line is cleared as its link goes).
        for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) paint(block, false);
    }
    QColor color() const { return _color; }

private:
    void lookAt(int from, int to) {
        if (_document == nullptr) return;
        const QTextBlock last = _document->findBlock(std::max(from, to));
        for (QTextBlock block = _document->findBlock(from); block.isValid(); block = block.next()) {
            paint(block, true);
            if (block == last) break;
        }
    }

    // `mayHoldColour`: the line may carry a colour of ours that its text no longer calls for.
    void paint(const QTextBlock &block, bool mayHoldColour) {
        if (!block.isValid()) return;
        QList<QTextLayout::FormatRange> ranges;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().hasProperty(DeltaDocument::Link)) continue;
            QTextLayout::FormatRange range;
            range.start = fragment.position() - block.position();
            range.length = fragment.length();
            range.format.setForeground(_color);
            ranges.append(range);
        }
        if (ranges.isEmpty() && !mayHoldColour) return;
        QTextLayout *layout = block.layout();
        if (layout == nullptr || layout->formats() == ranges) return;
        layout->setFormats(ranges);
        _document->markContentsDirty(block.position(), block.length());
    }

    QPointer<QTextDocument> _document;
    QColor _color;
};

namespace {

std::function<QString(QWidget *)> &imagePicker() {
    static std::function<QString(QWidget *)> picker = [](QWidget *parent) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                            u"Images (*.jpg *.jpeg *.png *.gif *.webp *.heic)"_s);
    };
    return picker;
}

// The image cache's key of a stored picture: its id, so a new signed address finds the same entry.
QString pictureKeyOfId(const QString &id) { return u"note-picture:"_s + id.toLower(); }

// A picture is fetched only when it is one of our note pictures, signed by our own backend: an
// address or a file path written into a shared note by someone else is never followed.
std::optional<QString> ownPictureKey(const QString &source) {
    const auto id = NoteDataSource::imageIdFromUrl(source);
    if (!id) return std::nullopt;
    const QUrl url(source);
    const SupabaseClient *client = SupabaseClient::instance();
    if (client == nullptr) return std::nullopt;
    const QUrl base = const_cast<SupabaseClient *>(client)->http().baseUrl();
    if (url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()) return std::nullopt;
    if (!NetworkImageCache::isFetchable(url)) return std::nullopt;
    return pictureKeyOfId(*id);
}

// A picture embed names a stored picture by its id (the `app_images` id, as the note is stored).
bool isPictureId(const QString &source) {
    return source.size() == 36 && !QUuid::fromString(source).isNull();
}

// The image cache's key of a picture embed: the stored picture's id, whether the embed holds the
// id or an address of our own storage; none for anything else (shown as the placeholder).
std::optional<QString> pictureKey(const QString &source) {
    if (isPictureId(source)) return pictureKeyOfId(source);
    return ownPictureKey(source);
}

constexpr int kMaxPictureWidth = 560;
// The save status: the cloud's size, and the room around "Unsaved" in its badge.
constexpr int kStatusIconSize = 20;
constexpr QSize kStatusBadgePadding(6, 2);

QImage fitted(const QImage &image) {
    return image.width() > kMaxPictureWidth ? image.scaledToWidth(kMaxPictureWidth, Qt::SmoothTransformation) : image;
}

// Pictures at the width the editor shows them, by cache key: a note opened again shows its
// pictures without scaling the photos down again.
QCache<QString, QImage> &fittedPictures() {
    static QCache<QString, QImage> cache(32 * 1024); // kilobytes
    return cache;
}

void keepFitted(const QString &key, const QImage &image) {
    fittedPictures().insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

// The picture ready to show when that takes no scaling; a null image when it must be scaled first.
QImage readyToShow(const QString &key, const QImage &image) {
    if (image.width() <= kMaxPictureWidth) return image;
    if (const QImage *kept = fittedPictures().object(key)) return *kept;
    return {};
}

// The box that keeps a picture's room, one image shared by all pictures of a size.
QImage placeholder(const QSize &size) {
    static QHash<QSize, QImage> boxes;
    const auto it = boxes.constFind(size);
    if (it != boxes.constEnd()) return *it;
    if (boxes.size() > 64) boxes.clear();
    return *boxes.insert(size, SafeTextDocument::placeholder(size));
}

QSize fittedSize(const QSize &size) {
    if (size.width() <= kMaxPictureWidth) return size;
    return QSize(kMaxPictureWidth, qMax(1, int(qint64(size.height()) * kMaxPictureWidth / size.width())));
}

// A long note's first screen (and more on a tall window): built and shown first, read only, while
// the whole note is built (which takes the worker several times as long).
struct ShowBounds {
    qsizetype characters;
    qsizetype lines;
};
constexpr ShowBounds kFirstScreen{8000, 150};
constexpr qsizetype kLongestLine = 5000;
// Operations read of a long document for its first screen: what the bounds can take, and then
// some. Reading all of a note of megabytes for its first screen would take longer than it may.
constexpr qsizetype kReadFactor = 4;

// What is left to show, counted down while the note's text is taken.
struct ShowBudget {
    qsizetype characters;
    qsizetype lines;
    qsizetype lineLength = 0; // of the line being taken
};

// The part of `text` that fits the budget (never cut inside a surrogate pair), taken from it.
QString takeText(const QString &text, ShowBudget &budget) {
    qsizetype end = 0;
    for (; end < text.size() && end < budget.characters; ++end) {
        if (text.at(end) == QLatin1Char('\n')) {
            if (budget.lines == 0) break;
            --budget.lines;
            budget.lineLength = 0;
        } else if (++budget.lineLength > kLongestLine) {
            break;
        }
    }
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate()) --end;
    budget.characters -= end;
    return end == text.size() ? text : text.left(end);
}

// The stored delta's first operations as a delta of their own, or none when all of it is wanted
// (it has no more, or it is no JSON array). The text is only scanned, not parsed.
std::optional<QString> leadingOperations(const QString &content, ShowBounds bounds) {
    qsizetype i = 0;
    while (i < content.size() && content.at(i).isSpace()) ++i;
    if (i == content.size() || content.at(i) != QLatin1Char('[')) return std::nullopt;
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    qsizetype operations = 0;
    for (; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (inString) {
            if (escaped) escaped = false;
            else if (c == QLatin1Char('\\')) escaped = true;
            else if (c == QLatin1Char('"')) inString = false;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char(']') || c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 1) {
            if (++operations >= kReadFactor * bounds.lines || i >= kReadFactor * bounds.characters) return content.left(i) + QLatin1Char(']');
        }
    }
    return std::nullopt;
}

// The beginning of the stored content that fits the bounds (`whole` false when that is not all of
// it), each line kept with its formatting and ended.
QString shownContent(const QString &content, ShowBounds bounds, bool *whole) {
    *whole = true;
    // The stored text is at least as long as what it shows.
    if (content.size() <= kLongestLine) return content;
    const std::optional<QString> leading = leadingOperations(content, bounds);
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson((leading ? *leading : content).toUtf8(), &error);
    // Operations left unread are not shown.
    if (leading && error.error == QJsonParseError::NoError) *whole = false;
    ShowBudget budget{bounds.characters, bounds.lines};
    if (error.error != QJsonParseError::NoError || !json.isArray()) {
        // Shown as the plain text it is.
        const QString part = takeText(content, budget);
        *whole = part.size() == content.size();
        return part;
    }
    QJsonArray shown;
    for (const QJsonValue &value : json.array()) {
        const QJsonObject op = value.toObject();
        const QJsonValue insert = op.value(u"insert"_s);
        if (!insert.isString()) {
            // An embed (a picture) stands for one character of its line.
            if (budget.characters == 0 || budget.lineLength >= kLongestLine) {
                *whole = false;
                break;
            }
            --budget.characters;
            ++budget.lineLength;
            shown.append(value);
            continue;
        }
        const QString text = insert.toString();
        const QString part = takeText(text, budget);
        if (part.size() == text.size()) {
            shown.append(value);
            continue;
        }
        *whole = false;
        if (!part.isEmpty()) {
            QJsonObject cut = op;
            cut.insert(u"insert"_s, part);
            shown.append(cut);
        }
        break;
    }
    if (*whole) return content;
    shown.append(QJsonObject{{u"insert"_s, u"\n"_s}});
    // `whole` was cleared when operations were left unread: it stays so.
    return QString::fromUtf8(QJsonDocument(shown).toJson(QJsonDocument::Compact));
}

// The longest stretch of one line of `document` without a place to break it (a long link, a word
// of one letter repeated).
qsizetype longestUnbreakable(const QTextDocument *document) {
    qsizetype longest = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        if (text.size() <= longest) continue;
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        qsizetype last = 0;
        for (qsizetype at = breaks.toNextBoundary(); at >= 0; at = breaks.toNextBoundary()) {
            longest = std::max(longest, at - last);
            last = at;
        }
    }
    return longest;
}

// A note holding a stretch without a break longer than this has its lines wrapped anywhere: broken
// at words where it can, each line of such a stretch is measured out to the stretch's end, so one
// line of 5,000 letters cost the window tens of milliseconds at every layout, and a word of 400 KB
// seconds.
constexpr qsizetype kLongestUnbroken = 1000;

// The lines of `document` that hold a link, and its pictures' names (each once, in order).
void findLinksAndPictures(const QTextDocument *document, BuiltNoteDocument &built) {
    QSet<QString> seen;
    int number = 0;
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next(), ++number) {
        bool linked = false;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            linked = linked || f.hasProperty(DeltaDocument::Link);
            if (!f.isImageFormat()) continue;
            const QString name = f.toImageFormat().name();
            if (!seen.contains(name)) {
                seen.insert(name);
                built.pictures.append(name);
            }
        }
        if (linked) built.linkBlocks.append(number);
    }
}

// Built on any thread: the document has no parent and is handed to `home`'s thread when done.
// With `bounds`, the note's first screen only (`whole` false when the note holds more).
BuiltNoteDocument buildNoteDocument(const QString &content, const QFont &font, QThread *home,
                                    std::optional<ShowBounds> bounds = std::nullopt) {
    BuiltNoteDocument built;
    auto *document = new SafeTextDocument();
    document->setDocumentMargin(16);
    // A document handed to the editor keeps its own default font: give it the body's.
    document->setDefaultFont(font);
    DeltaDocument::read(bounds ? shownContent(content, *bounds, &built.whole) : content, document);
    // A word longer than a line (a long link) wraps instead of running past the edge. Where the
    // note holds a very long unbroken stretch its lines break anywhere (the same lines for that
    // stretch, at a fraction of the cost); other notes break between words.
    if (longestUnbreakable(document) > kLongestUnbroken) {
        built.wrapMode = QTextOption::WrapAnywhere;
        // Such a line is laid out whole on the window's thread whenever its width changes: a word
        // of 400 KB held it for 90 ms, most of it in the optional shaping of Latin letters
        // (ligatures). Scripts that need shaping to be read keep it.
        QFont unshaped = document->defaultFont();
        unshaped.setStyleStrategy(QFont::StyleStrategy(unshaped.styleStrategy() | QFont::PreferNoShaping));
        document->setDefaultFont(unshaped);
    }
    QTextOption wrap = document->defaultTextOption();
    wrap.setWrapMode(built.wrapMode);
    document->setDefaultTextOption(wrap);
    document->clearUndoRedoStacks();
    built.initialContent = DeltaDocument::writeText(document);
    built.initialLength = document->characterCount();
    findLinksAndPictures(document, built);
    // The document's layout is made here, without a page to lay out on: made by the editor, it laid
    // the whole note out once at no width at all before laying it out again at the editor's
    // width (a word of 400 KB shaped twice).
    document->setPageSize(QSizeF(0, 0));
    (void)document->documentLayout();
    if (document->thread() != home) document->moveToThread(home);
    built.document = document;
    return built;
}

// Stored text up to this length is read into its document at once; a longer note is read on a
// worker thread while the editor shows that it is loading (60,000 list lines held the window for
// a second).
constexpr qsizetype kReadInPlace = 20000;

// A long note is laid out on the window's thread in slices of about this long, a few lines of
// characters at a time, between which the window paints and takes input.
constexpr qint64 kLayoutSliceMs = 8;
constexpr int kLayoutStepCharacters = 1000;

QPushButton *toolButton(const QString &icon, const QString &tip, QWidget *parent) {
    auto *button = UiKit::iconButton(icon, 18, AppColorSlot::secondaryLabel, parent);
    button->setToolTip(tip);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(true);
    button->setAutoDefault(false);
    return button;
}

// The font choices: the delta's own names, shown as the family this machine draws them with (no
// attribute is the editor's usual font).
struct FontChoice {
    QString value;
    QFont::StyleHint hint;
};
const QList<FontChoice> kFontChoices{{QString(), QFont::SansSerif},
                                     {u"serif"_s, QFont::Serif},
                                     {u"monospace"_s, QFont::Monospace}};

QFont fontFor(const FontChoice &choice) {
    QFont font;
    if (!choice.value.isEmpty()) {
        font.setFamilies({choice.value});
        font.setStyleHint(choice.hint);
    }
    return font;
}

// The size choices: the delta's named sizes, shown as the pixel size they are drawn at (no
// attribute is the body's 16).
const QList<std::pair<QString, int>> kSizeChoices{
    {u"small"_s, 12}, {QString(), 16}, {u"large"_s, 20}, {u"huge"_s, 28}};

QComboBox *choiceBox(const QString &name, QWidget *parent) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->setFocusPolicy(Qt::NoFocus); // the body keeps the focus and its selection
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Its whole width, always: where the tools are wider than their room the strip scrolls, rather
    // than squeezing a list down to its arrow.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// The formatting tools in one row that scrolls sideways when it is wider than its room: as tall as
// the row, plus the scroll bar while one is needed. A vertical wheel turn scrolls it sideways too.
class ToolStrip : public QScrollArea {
public:
    explicit ToolStrip(QWidget *parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::NoFocus);
        horizontalScrollBar()->setFocusPolicy(Qt::NoFocus);
        setStyleSheet(u"QScrollArea, QWidget#qt_scrollarea_viewport, "
                      "QWidget#qt_scrollarea_viewport > QWidget { background: transparent; }"_s);
        connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
            if ((max > 0) != _scrolls) {
                _scrolls = max > 0;
                updateGeometry();
            }
        });
    }
    QSize sizeHint() const override {
        const QSize row = widget() ? widget()->sizeHint() : QSize();
        const int bar = _scrolls ? horizontalScrollBar()->sizeHint().height() : 0;
        return {row.width(), row.height() + bar};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void wheelEvent(QWheelEvent *event) override {
        const QPoint delta = event->angleDelta();
        if (delta.x() == 0 && delta.y() != 0 && _scrolls) {
            QScrollBar *bar = horizontalScrollBar();
            bar->setValue(bar->value() - delta.y() * bar->singleStep() / 40);
            event->accept();
            return;
        }
        QScrollArea::wheelEvent(event);
    }

private:
    bool _scrolls = false;
};

} // namespace

void NoteEditorPanel::setImagePicker(std::function<QString(QWidget *)> picker) { imagePicker() = std::move(picker); }

NoteEditorPanel::NoteEditorPanel(ProviderContainer &container, QWidget *parent)
    : QWidget(parent), _ref(container, this) {
    setObjectName(u"noteEditorPanel"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(UiKit::separator(this));

    _title = new QLineEdit(this);
    _title->setObjectName(u"noteTitleField"_s);
    _title->setFrame(false);
    QFont titleFont = _title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    _title->setFont(titleFont);
    _title->setTextMargins(20, 14, 20, 6);
    ThemeBinding::bind(_title, [this] {
        const AppColors c = AppTheme::colors();
        _title->setStyleSheet(u"QLineEdit { background: transparent; color: %1; }"_s.arg(UiKit::hex(c.label())));
        QPalette p = _title->palette();
        p.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        _title->setPalette(p);
    });
    connect(_title, &QLineEdit::textChanged, this, [this] { onContentChanged(); });
    connect(_title, &QLineEdit::returnPressed, this, [this] {
        if (_editMode) _body->setFocus();
    });
    layout->addWidget(_title);

    _document = new SafeTextDocument(this);
    _body = new QTextEdit(this);
    _body->setObjectName(u"noteBody"_s);
    _body->setDocument(_document);
    _linkLook = new NoteLinkLook(this);
    _linkLook->attach(_document, {});
    _body->setFrameShape(QFrame::NoFrame);
    _document->setDocumentMargin(16);
    _body->setAcceptRichText(false); // pasted text arrives plain: only the toolbar formats
    // Applied to every document the editor is given (see setNote).
    _body->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Unformatted text is drawn in the document's default font: it must be the size a formatted
    // run gets, or bolding a word while typing makes it jump to another size.
    QFont bodyFont = _body->font();
    bodyFont.setPixelSize(DeltaDocument::kBodyPixelSize);
    _body->setFont(bodyFont);
    ThemeBinding::bind(_body, [this] {
        const AppColors c = AppTheme::colors();
        QPalette p = _body->palette();
        p.setColor(QPalette::Text, c.label());
        p.setColor(QPalette::Base, c.background());
        p.setColor(QPalette::PlaceholderText, c.tertiaryLabel());
        p.setColor(QPalette::Link, c.accent());
        _body->setPalette(p);
        _linkLook->setColor(c.accent());
    });
    connect(_document, &QTextDocument::contentsChanged, this, [this] { onContentChanged(); });
    connect(_body, &QTextEdit::cursorPositionChanged, this, [this] { refreshToolbarState(); });
    _body->installEventFilter(this);
    _body->viewport()->installEventFilter(this);
    _bodyStack = new QStackedWidget(this);
    _bodyStack->addWidget(_body); // 0
    auto *loading = new LoadingView(_bodyStack);
    loading->setObjectName(u"noteBodyLoading"_s);
    _bodyStack->addWidget(loading); // 1
    layout->addWidget(_bodyStack, 1);

    TextBinding::bind(this, [this] {
        _title->setPlaceholderText(t().note().titlePlaceholder());
        _body->setPlaceholderText(_editMode ? t().note().contentPlaceholder() : QString());
        updateStatus();
    });

    // The platform's keys for bold, italic and underline toggle them as the toolbar does.
    for (const auto &[keys, property] : {std::pair{QKeySequence::Bold, int(DeltaDocument::Bold)},
                                         std::pair{QKeySequence::Italic, int(DeltaDocument::Italic)},
                                         std::pair{QKeySequence::Underline, int(DeltaDocument::Underline)}}) {
        auto *shortcut = new QShortcut(keys, _body);
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, prop = property] {
            if (_editMode && !_body->isReadOnly()) toggleInline(prop);
        });
    }
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::META | Qt::Key_S)}) {
        auto *shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { save(); });
    }

    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageReady, this,
            [this](const QString &key, const QImage &image) {
                if (!_pictureKeys.contains(key)) return; // a picture of another view
                const QImage ready = readyToShow(key, image);
                if (ready.isNull()) fitLater(key, image);
                else applyPicture(key, ready);
            });
    connect(&NetworkImageCache::instance(), &NetworkImageCache::imageFailed, this, [this](const QString &key) {
        // A picture kept on disk that no longer reads: signed and fetched again.
        if (!_fromDisk.remove(key)) return;
        const QString id = key.mid(key.indexOf(u':') + 1);
        QString file;
        if (_note) {
            for (const NoteImages &row : _note->noteImages()) {
                if (row.appImage().id().toLower() == id) file = row.appImage().filePath();
            }
        }
        launch(runSignPictures(this, _pictureLoad, {{id, file}}), u"NoteEditor"_s);
    });
}

void NoteEditorPanel::fitLater(const QString &key, const QImage &image) {
    // Scaled down away from the screen's thread, so typing and scrolling go on meanwhile.
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        keepFitted(key, image);
        applyPicture(key, image);
    });
    watcher->setFuture(QtConcurrent::run(workerThreads(), &fitted, image));
}

void NoteEditorPanel::applyPicture(const QString &key, const QImage &image) {
    if (!_note) return;
    // Only the lines holding the picture are laid out again, not the whole note. A resource is no
    // edit: neither the undo history nor the unsaved mark sees it.
    QSet<QString> added;
    for (QTextBlock b = _document->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            if (!f.isImageFormat()) continue;
            const QString name = f.toImageFormat().name();
            if (pictureKey(name) != key) continue;
            if (!added.contains(name)) {
                _document->addResource(QTextDocument::ImageResource, QUrl(name), image);
                added.insert(name);
            }
            _document->markContentsDirty(fragment.position(), fragment.length());
        }
    }
}

NoteEditorPanel::~NoteEditorPanel() = default;

void NoteEditorPanel::backToText() {
    if (_editMode && !_loading && !_body->hasFocus()) _body->setFocus(Qt::OtherFocusReason);
}

void NoteEditorPanel::showMode(bool edit) {
    _viewTools->setVisible(!edit);
    _editTools->setVisible(edit);
}

QWidget *NoteEditorPanel::buildToolbar() {
    auto *bar = new QWidget(this);
    bar->setObjectName(u"noteEditorToolbar"_s);
    bar->setAutoFillBackground(true);
    ThemeBinding::bindColor(bar, QPalette::Window, AppColorSlot::secondaryBackground);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);

    // View mode: the caption and Edit.
    auto *view = new QWidget(bar);
    auto *viewRow = new QHBoxLayout(view);
    viewRow->setContentsMargins(0, 0, 0, 0);
    auto *caption = UiKit::label(QString(), 12, QFont::Normal, AppColorSlot::secondaryLabel, view);
    viewRow->addWidget(caption, 1);
    _edit = UiKit::filledButton(u"edit"_s, QString(), AppColorSlot::accent, view);
    _edit->setObjectName(u"noteEditButton"_s);
    connect(_edit, &QPushButton::clicked, this, [this] { enterEditMode(); });
    viewRow->addWidget(_edit);
    TextBinding::bind(view, [caption, this] {
        caption->setText(t().common().viewMode());
        _edit->setText(t().common().edit());
    });

    // Edit mode: the formatting tools, taking the width left beside picture, status and Save and
    // scrolling sideways where the editor is narrow. Neither the strip nor its scroll bar takes the
    // keyboard: a click on them leaves the caret, and what is typed next, in the text.
    auto *edit = new QWidget(bar);
    auto *editRow = new QHBoxLayout(edit);
    editRow->setContentsMargins(0, 0, 0, 0);
    auto *strip = new ToolStrip(edit);
    strip->setObjectName(u"noteFormattingStrip"_s);
    auto *tools = new QWidget(strip);
    tools->setObjectName(u"noteFormattingTools"_s);
    auto *flow = new QHBoxLayout(tools);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->setSpacing(4);
    // One group of tools; `divided` puts a thin line before it.
    const auto run = [tools, flow](bool divided) {
        auto *holder = new QWidget(tools);
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        if (divided) line->addWidget(UiKit::separator(holder, true));
        flow->addWidget(holder);
        return std::pair{holder, line};
    };
    auto [history, historyRow] = run(false);
    auto *undo = toolButton(u"undo"_s, QString(), history);
    undo->setObjectName(u"noteTool_undo"_s);
    undo->setCheckable(false);
    connect(undo, &QPushButton::clicked, this, [this] { _body->undo(); });
    historyRow->addWidget(undo);
    auto *redo = toolButton(u"redo"_s, QString(), history);
    redo->setObjectName(u"noteTool_redo"_s);
    redo->setCheckable(false);
    connect(redo, &QPushButton::clicked, this, [this] { _body->redo(); });
    historyRow->addWidget(redo);
    auto [fonts, fontsRow] = run(false);
    _fontFamily = choiceBox(u"noteFontFamily"_s, fonts);
    for (const FontChoice &choice : kFontChoices) {
        _fontFamily->addItem(QFontInfo(fontFor(choice)).family(), choice.value);
        _fontFamily->setItemData(_fontFamily->count() - 1, fontFor(choice), Qt::FontRole);
    }
    connect(_fontFamily, &QComboBox::activated, this, [this](int index) {
        const QString value = _fontFamily->itemData(index).toString();
        setInline(DeltaDocument::Font, value.isEmpty() ? QVariant() : QVariant(value));
    });
    _fontFamily->setMaximumWidth(120); // a long family name is cut rather than widening the strip
    fontsRow->addWidget(_fontFamily);
    _fontSize = choiceBox(u"noteFontSize"_s, fonts);
    for (const auto &[value, px] : kSizeChoices) _fontSize->addItem(QString::number(px), value);
    connect(_fontSize, &QComboBox::activated, this, [this](int index) {
        const QString value = _fontSize->itemData(index).toString();
        setInline(DeltaDocument::Size, value.isEmpty() ? QVariant() : QVariant(value));
    });
    fontsRow->addWidget(_fontSize);
    auto [inlines, inlinesRow] = run(false);
    const QList<std::pair<int, QString>> inlineTools{{DeltaDocument::Bold, u"format_bold"_s},
                                                     {DeltaDocument::Italic, u"format_italic"_s},
                                                     {DeltaDocument::Underline, u"format_underlined"_s},
                                                     {DeltaDocument::Strike, u"strikethrough_s"_s},
                                                     {DeltaDocument::Code, u"code"_s}};
    for (const auto &[prop, icon] : inlineTools) {
        auto *b = toolButton(icon, QString(), inlines);
        b->setObjectName(u"noteTool_"_s + icon);
        connect(b, &QPushButton::clicked, this, [this, prop = prop] { toggleInline(prop); });
        _inlineButtons.insert(prop, b);
        inlinesRow->addWidget(b);
    }
    auto *clear = toolButton(u"format_clear"_s, QString(), inlines);
    clear->setObjectName(u"noteTool_format_clear"_s);
    clear->setCheckable(false);
    connect(clear, &QPushButton::clicked, this, [this] { clearFormatting(); });
    inlinesRow->addWidget(clear);
    auto [styles, stylesRow] = run(true);
    _heading = choiceBox(u"noteHeading"_s, styles);
    for (int level = 0; level <= 3; ++level) _heading->addItem(QString(), level);
    connect(_heading, &QComboBox::activated, this, [this](int index) { setHeading(index); });
    stylesRow->addWidget(_heading);
    auto [lists, listsRow] = run(true);
    const QList<std::pair<QString, QString>> listTools{{u"ordered"_s, u"format_list_numbered"_s},
                                                       {u"bullet"_s, u"format_list_bulleted"_s},
                                                       {u"unchecked"_s, u"checklist"_s}};
    for (const auto &[value, icon] : listTools) {
        auto *b = toolButton(icon, QString(), lists);
        b->setObjectName(u"noteTool_"_s + icon);
        connect(b, &QPushButton::clicked, this, [this, value = value] { setList(value); });
        _listButtons.insert(value, b);
        listsRow->addWidget(b);
    }
    auto *codeBlock = toolButton(u"data_object"_s, QString(), lists);
    codeBlock->setObjectName(u"noteTool_data_object"_s);
    codeBlock->setCheckable(false);
    connect(codeBlock, &QPushButton::clicked, this, [this] { toggleLine(DeltaDocument::CodeBlock); });
    listsRow->addWidget(codeBlock);
    auto [quotes, quotesRow] = run(true);
    auto *quote = toolButton(u"format_quote"_s, QString(), quotes);
    quote->setObjectName(u"noteTool_format_quote"_s);
    quote->setCheckable(false);
    connect(quote, &QPushButton::clicked, this, [this] { toggleLine(DeltaDocument::Blockquote); });
    quotesRow->addWidget(quote);
    quotesRow->addWidget(UiKit::separator(quotes, true));
    auto *link = toolButton(u"link"_s, QString(), quotes);
    link->setObjectName(u"noteTool_link"_s);
    link->setCheckable(false);
    connect(link, &QPushButton::clicked, this, [this] { insertLink(); });
    quotesRow->addWidget(link);
    _linkTool = link;
    flow->addStretch();
    strip->setWidget(tools);
    editRow->addWidget(strip, 1);
    // After a tool the keyboard is the text's again: what is typed next goes on in it (a menu or
    // the link's question may have had it meanwhile).
    for (QPushButton *b : tools->findChildren<QPushButton *>()) {
        // The link's dialog has the keyboard until it closes, and gives it back itself.
        if (b == link) continue;
        connect(b, &QPushButton::clicked, this, &NoteEditorPanel::backToText);
    }
    // A list hands the keyboard back once its menu is gone (the menu, closing, hands it on too).
    for (QComboBox *box : tools->findChildren<QComboBox *>()) {
        connect(box, &QComboBox::activated, this, &NoteEditorPanel::backToText, Qt::QueuedConnection);
    }

    // Picture, status and Save stay together beside the strip, at its top.
    auto *cluster = new QWidget(edit);
    auto *clusterRow = new QHBoxLayout(cluster);
    clusterRow->setContentsMargins(0, 0, 0, 0);
    auto *picture = toolButton(u"image"_s, QString(), cluster);
    picture->setObjectName(u"noteInsertImage"_s);
    picture->setCheckable(false);
    connect(picture, &QPushButton::clicked, this, [this] {
        insertImage();
        backToText();
    });
    clusterRow->addWidget(picture);
    _status = new QLabel(cluster);
    _status->setObjectName(u"noteStatus"_s);
    _status->setTextFormat(Qt::PlainText);
    _status->setAlignment(Qt::AlignCenter);
    // The status and Save keep their whole size: the strip gives way (and scrolls).
    _status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    clusterRow->addWidget(_status);
    _save = UiKit::filledButton(u"save"_s, QString(), AppColorSlot::accent, cluster);
    _save->setObjectName(u"noteSaveButton"_s);
    _save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Like the tools, Save leaves the keyboard where it was (Ctrl+S is its key).
    _save->setFocusPolicy(Qt::NoFocus);
    connect(_save, &QPushButton::clicked, this, [this] { save(); });
    clusterRow->addWidget(_save);
    editRow->addWidget(cluster, 0, Qt::AlignTop);
    TextBinding::bind(edit, [this, picture] {
        picture->setToolTip(t().note().insertImage());
        _fontSize->setToolTip(t().calendar().settings().fontSize());
        const QStringList styleNames{t().note().styleNormal(), t().note().styleHeading1(), t().note().styleHeading2(),
                                     t().note().styleHeading3()};
        for (int i = 0; i < styleNames.size(); ++i) _heading->setItemText(i, styleNames[i]);
        _save->setText(t().common().save());
        _linkTool->setToolTip(t().note().link().title());
    });
    ThemeBinding::bind(edit, [this] { updateStatus(); });
    // Only the shown mode takes room, so the strip is as tall as that mode's own line(s).
    _viewTools = view;
    _editTools = edit;
    row->addWidget(view);
    row->addWidget(edit);
    edit->hide();
    return bar;
}

void NoteEditorPanel::setNote(const Note &note, bool editMode) {
    if (_note && _note->id() == note.id()) return;
    _note = note;
    _editMode = editMode;
    _initialTitle = note.title();
    {
        const QSignalBlocker block(_title);
        _title->setText(note.title());
    }
    const int load = ++_documentLoad;
    _showingFirstScreen = false;
    const QString content = note.content().value_or(QString());
    // Built apart from the editor and then shown whole: an editor showing the document while it
    // is built would lay it out and report it again for every piece (a long note took 100 times
    // as long).
    if (content.size() <= kReadInPlace) {
        _loading = false;
        showDocument(buildNoteDocument(content, _body->font(), thread()));
        return;
    }
    // Nothing of the previous note stays behind meanwhile, and nothing can be typed or saved
    // until the whole document is in place.
    _loading = true;
    showDocument(buildNoteDocument(QString(), _body->font(), thread()));
    buildLater(content, load);
}

void NoteEditorPanel::buildLater(const QString &content, int load) {
    using Built = std::shared_ptr<BuiltNoteDocument>;
    auto *watcher = new QFutureWatcher<Built>(this);
    // The first screen comes first and is shown while the rest is built; the last result is the
    // document itself.
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this, [this, watcher, load](int index) {
        const Built built = watcher->resultAt(index);
        if (load != _documentLoad) return; // another note was opened meanwhile
        if (!built->document) return;
        if (built->firstScreen) {
            showFirstScreen(std::exchange(*built, {}));
            return;
        }
        _loading = false;
        showDocument(std::exchange(*built, {}));
    });
    connect(watcher, &QFutureWatcherBase::finished, watcher, &QObject::deleteLater);
    watcher->setFuture(QtConcurrent::run(workerThreads(), [content, font = _body->font(),
                                                           home = thread()](QPromise<Built> &promise) {
        // Shared so that a result nobody takes (the editor closed, another note opened) still
        // frees its document, on the document's own thread.
        const auto shared = [](BuiltNoteDocument built) {
            return Built(new BuiltNoteDocument(std::move(built)), [](BuiltNoteDocument *b) {
                if (b->document) b->document->deleteLater();
                delete b;
            });
        };
        // The first screen; when that is the whole note, nothing more.
        Built first = shared(buildNoteDocument(content, font, home, kFirstScreen));
        if (first->whole) {
            promise.addResult(std::move(first));
            return;
        }
        first->firstScreen = true;
        promise.addResult(std::move(first));
        if (promise.isCanceled()) return;
        promise.addResult(shared(buildNoteDocument(content, font, home)));
    }));
}

void NoteEditorPanel::placeDocument(BuiltNoteDocument &built) {
    SafeTextDocument *document = built.document;
    document->setParent(this);
    // The pictures the cache holds (and the room of the others) are in place before the first
    // layout; the rest fill in after the text is on screen.
    loadPictures(*_note, document, built.pictures);
    SafeTextDocument *previous = _document;
    _document = document;
    // The editor gives its own wrap mode to the document it is handed: the document's, so that it
    // is laid out once with it.
    if (_body->wordWrapMode() != built.wrapMode) _body->setWordWrapMode(built.wrapMode);
    _linkLook->attach(_document, built.linkBlocks);
    _body->setDocument(_document);
    previous->disconnect(this);
    previous->deleteLater();
    _document->documentLayout()->installEventFilter(this);
    startLayoutSteps();
}

void NoteEditorPanel::startLayoutSteps() {
    // A short note is laid out at once; Qt's own steps are fine for it.
    _layingOut = _document->characterCount() > kReadInPlace;
    _laidOutTo = 0;
    if (_layingOut && !_layoutSteps.isActive()) _layoutSteps.start(0, this);
}

void NoteEditorPanel::layOutSomeMore() {
    QAbstractTextDocumentLayout *layout = _document->documentLayout();
    const int end = _document->characterCount() - 1;
    QElapsedTimer clock;
    clock.start();
    QTextBlock reached;
    while (_laidOutTo < end && clock.elapsed() < kLayoutSliceMs) {
        _laidOutTo = std::min(end, _laidOutTo + kLayoutStepCharacters);
        reached = _document->findBlock(_laidOutTo);
        // Lays the note out up to that line (and no further).
        layout->blockBoundingRect(reached);
    }
    if (_laidOutTo >= end) {
        // All laid out: Qt's own timers (its report of the final size among them) run again.
        _layingOut = false;
        _layoutSteps.stop();
        return;
    }
    // The scroll bar grows with what is laid out so far.
    if (reached.isValid()) {
        emit layout->documentSizeChanged(
            QSizeF(_document->textWidth(), layout->blockBoundingRect(reached).bottom() + _document->documentMargin()));
    }
}

void NoteEditorPanel::timerEvent(QTimerEvent *event) {
    if (event->timerId() == _layoutSteps.timerId()) {
        layOutSomeMore();
        return;
    }
    QWidget::timerEvent(event);
}

void NoteEditorPanel::showFirstScreen(BuiltNoteDocument built) {
    // Still loading: read only, no Edit and no Save, so nothing can be typed that the document
    // replacing it would drop.
    placeDocument(built);
    _showingFirstScreen = true;
    _bodyStack->setCurrentIndex(0);
}

void NoteEditorPanel::showDocument(BuiltNoteDocument built) {
    _edit->setEnabled(!_loading);
    // The document replacing the first screen begins with it: the place read (scrolled to,
    // selected) stays.
    const QTextCursor cursor = _body->textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int scrolled = _body->verticalScrollBar()->value();
    // A caret left at the start of an unscrolled note is where the new document puts it anyway
    // (placing it measures its line: 7 ms in a line of 400 KB).
    const bool keepPlace =
        std::exchange(_showingFirstScreen, false) && (anchor != 0 || position != 0 || scrolled != 0);
    placeDocument(built);
    connect(_document, &QTextDocument::contentsChanged, this, [this] { onContentChanged(); });
    if (keepPlace) {
        const int last = _document->characterCount() - 1;
        QTextCursor kept(_document);
        kept.setPosition(std::min(anchor, last));
        kept.setPosition(std::min(position, last), QTextCursor::KeepAnchor);
        _body->setTextCursor(kept);
        _body->verticalScrollBar()->setValue(scrolled);
    }
    _initialContent = std::move(built.initialContent);
    _initialLength = built.initialLength;
    _dirty = false;
    _ref.set(hasUnsavedNoteChangesProvider, false);
    const bool editable = _editMode && !_loading;
    _title->setReadOnly(!editable);
    _body->setReadOnly(!editable);
    _body->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                            : Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    _body->setPlaceholderText(editable ? t().note().contentPlaceholder() : QString());
    _bodyStack->setCurrentIndex(_loading ? 1 : 0);
    showMode(_editMode);
    updateStatus();
    if (editable) QMetaObject::invokeMethod(_title, [this] { _title->setFocus(); }, Qt::QueuedConnection);
}

void NoteEditorPanel::loadPictures(const Note &note, QTextDocument *document, const QStringList &pictures) {
    const int load = ++_pictureLoad;
    _fromDisk.clear();
    _pictureKeys.clear();
    NetworkImageCache &cache = NetworkImageCache::instance();
    QHash<QString, const AppImage *> rows;
    for (const NoteImages &row : note.noteImages()) rows.insert(row.appImage().id().toLower(), &row.appImage());
    // A picture the cache holds in memory is shown at once; a photo not yet scaled to the editor's
    // width keeps its room until it is.
    const auto showKept = [this, document](const QString &name, const QString &key, const QImage &kept) {
        if (kept.isNull()) return false;
        const QImage ready = readyToShow(key, kept);
        if (!ready.isNull()) {
            document->addResource(QTextDocument::ImageResource, QUrl(name), ready);
        } else {
            document->addResource(QTextDocument::ImageResource, QUrl(name), placeholder(fittedSize(kept.size())));
            fitLater(key, kept);
        }
        return true;
    };
    QHash<QString, QString> toLoad; // picture id → its file, empty when not among the note's rows
    for (const QString &name : pictures) {
        if (!isPictureId(name)) {
            // An address of our own storage, as an older note may hold: fetched from it.
            const auto key = ownPictureKey(name);
            if (!key) continue; // the document's placeholder stands in
            _pictureKeys.insert(*key);
            showKept(name, *key, cache.request(*key, QUrl(name)));
            continue;
        }
        const QString id = name.toLower();
        const QString key = pictureKeyOfId(id);
        _pictureKeys.insert(key);
        if (showKept(name, key, cache.cached(key))) continue; // kept from an earlier view: nothing signed
        const AppImage *row = rows.value(id);
        if (row && row->width().value_or(0) > 0 && row->height().value_or(0) > 0) {
            // Its room is kept, so the text does not move when it arrives.
            document->addResource(QTextDocument::ImageResource, QUrl(name),
                                  placeholder(fittedSize(QSize(*row->width(), *row->height()))));
        }
        toLoad.insert(id, row ? row->filePath() : QString());
    }
    if (toLoad.isEmpty()) return;
    // Started once the text is on screen: reading the kept files and starting the signings take
    // time the first paint should not wait for.
    QTimer::singleShot(0, this, [this, load, toLoad] {
        if (_pictureLoad != load) return;
        NetworkImageCache &cache = NetworkImageCache::instance();
        QHash<QString, QString> toSign;
        for (auto it = toLoad.begin(); it != toLoad.end(); ++it) {
            const QString key = pictureKeyOfId(it.key());
            if (cache.isLoading(key)) continue; // another view asked for it: it comes through imageReady
            const QImage kept = cache.cached(key);
            if (!kept.isNull()) {
                const QImage ready = readyToShow(key, kept);
                if (ready.isNull()) fitLater(key, kept);
                else applyPicture(key, ready);
            } else if (cache.isOnDisk(key)) {
                _fromDisk.insert(key);
                cache.request(key, QUrl());
            } else {
                toSign.insert(it.key(), it.value());
            }
        }
        if (!toSign.isEmpty()) launch(runSignPictures(this, load, toSign), u"NoteEditor"_s);
    });
}

QCoro::Task<void> NoteEditorPanel::runSignPictures(NoteEditorPanel *self, int load, QHash<QString, QString> files) {
    ObjectGuard guard(self);
    auto repository = self->_ref.container().read(noteRepositoryProvider);
    QStringList unknown;
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (it.value().isEmpty()) unknown.append(it.key());
    }
    if (!unknown.isEmpty()) {
        const QHash<QString, QString> found = co_await repository->getPicturePaths(unknown);
        if (!guard || self->_pictureLoad != load) co_return;
        for (auto it = found.begin(); it != found.end(); ++it) files.insert(it.key().toLower(), it.value());
    }
    // All signings start at once; each picture is asked for as soon as its own address is there.
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (!it.value().isEmpty()) launch(runSignPicture(self, load, it.key(), it.value()), u"NoteEditor"_s);
    }
}

QCoro::Task<void> NoteEditorPanel::runSignPicture(NoteEditorPanel *self, int load, QString id, QString file) {
    ObjectGuard guard(self);
    auto repository = self->_ref.container().read(noteRepositoryProvider);
    QString url;
    try {
        url = co_await repository->getImageUrl(file);
    } catch (const std::exception &) {
        co_return; // its placeholder stays
    }
    // For the note it was signed for only: the editor may show another one by now.
    if (!guard || self->_pictureLoad != load) co_return;
    const QString key = pictureKeyOfId(id);
    const QImage image = NetworkImageCache::instance().request(key, QUrl(url));
    if (image.isNull()) co_return; // it comes through imageReady
    const QImage ready = readyToShow(key, image);
    if (ready.isNull()) self->fitLater(key, image);
    else self->applyPicture(key, ready);
}

void NoteEditorPanel::showPicture(const QString &name) {
    const auto key = ownPictureKey(name);
    if (!key) return; // the document's placeholder stands in
    _pictureKeys.insert(*key);
    const QImage image = NetworkImageCache::instance().request(*key, QUrl(name));
    if (image.isNull()) return; // it comes through imageReady
    const QImage ready = readyToShow(*key, image);
    if (ready.isNull()) fitLater(*key, image);
    else applyPicture(*key, ready);
}

QString NoteEditorPanel::storedContent() const {
    return NoteRepository::replaceImageUrlsWithIds(DeltaDocument::writeText(_document));
}

void NoteEditorPanel::enterEditMode() {
    if (_loading) return;
    _editMode = true;
    _title->setReadOnly(false);
    _body->setReadOnly(false);
    _body->setTextInteractionFlags(Qt::TextEditorInteraction);
    _body->setPlaceholderText(t().note().contentPlaceholder());
    showMode(true);
    updateStatus();
    QMetaObject::invokeMethod(_body, [this] { _body->setFocus(); }, Qt::QueuedConnection);
}

void NoteEditorPanel::onContentChanged() {
    if (!_note) return;
    // A document of another length cannot encode to the same text: the whole note is encoded only
    // when the length is back where it started, not on every keystroke.
    const bool dirty = _title->text() != _initialTitle || _document->characterCount() != _initialLength ||
                       DeltaDocument::writeText(_document) != _initialContent;
    if (dirty == _dirty) return;
    _dirty = dirty;
    _ref.set(hasUnsavedNoteChangesProvider, dirty);
    updateStatus();
}

void NoteEditorPanel::updateStatus() {
    if (!_status || !_save) return;
    const AppColors c = AppTheme::colors();
    // One size for every state, the largest of them in the language and font shown: a status that
    // grew from the cloud to "Unsaved" pushed the strip narrower while it was scrolled to its end,
    // so the tools slid under the pointer and a click meant for the link opened the picture picker.
    {
        const QFontMetricsF metrics(_status->font());
        const qreal badge = metrics.horizontalAdvance(t().common().unsaved()) + 2 * kStatusBadgePadding.width();
        const qreal busy = metrics.horizontalAdvance(u"…"_s);
        const int width = qCeil(std::max({qreal(kStatusIconSize), badge, busy}));
        const int height = std::max(kStatusIconSize,
                                    qCeil(DrawnText::lineHeight(_status->font(), t().common().unsaved())) +
                                        2 * kStatusBadgePadding.height());
        if (_status->size() != QSize(width, height) || _status->minimumSize() != _status->maximumSize())
            _status->setFixedSize(width, height);
    }
    if (_busy) {
        _status->setText(u"…"_s);
        _status->setStyleSheet(u"color: %1;"_s.arg(UiKit::hex(c.primary())));
    } else if (_dirty) {
        QColor wash = c.orange();
        wash.setAlphaF(0.1);
        _status->setText(t().common().unsaved());
        _status->setStyleSheet(u"color: %1; background: %2; border-radius: 4px; padding: %3px %4px;"_s.arg(
            UiKit::hex(c.orange()), UiKit::hex(wash))
                                   .arg(kStatusBadgePadding.height())
                                   .arg(kStatusBadgePadding.width()));
    } else {
        // Saved: a cloud with a tick.
        _status->setStyleSheet(QString());
        _status->setPixmap(MaterialIcon::pixmap(u"cloud_done"_s, kStatusIconSize, c.green(), devicePixelRatioF()));
    }
    _save->setEnabled(_dirty && !_busy);
}

void NoteEditorPanel::save() {
    if (_busy || !_note || _loading) return;
    launch(runSave(this), u"NoteEditor"_s);
}

QCoro::Task<void> NoteEditorPanel::runSave(NoteEditorPanel *self) {
    ObjectGuard guard(self);
    self->_busy = true;
    self->updateStatus();
    ProviderContainer &container = self->_ref.container();
    const QString title = self->_title->text();
    const QString working = DeltaDocument::writeText(self->_document);
    const int length = self->_document->characterCount();
    const QString content = NoteRepository::replaceImageUrlsWithIds(working);
    const Note note = *self->_note;
    const bool ok = co_await container.notifier(noteNotifierProvider)
                        .updateNote(content, note.folderId(), note.id(), title);
    if (ok) {
        refreshSelectedNoteList(container);
        container.invalidate(noteFoldersProvider);
        container.invalidate(selectedNoteProvider);
        container.set(newlyCreatedNoteIdProvider, std::optional<QString>());
    }
    if (!guard) co_return;
    if (ok) {
        self->_initialTitle = title;
        self->_initialContent = working;
        self->_initialLength = length;
        self->_dirty = self->_title->text() != title || self->_document->characterCount() != length ||
                       DeltaDocument::writeText(self->_document) != working;
        container.set(hasUnsavedNoteChangesProvider, self->_dirty);
    } else {
        // The text stays as typed and marked unsaved.
        SnackBar::show(self, t().error().saveFailed(container.read(noteNotifierProvider).errorText()), UiKit::error());
    }
    self->_busy = self->_uploads > 0;
    self->updateStatus();
}

void NoteEditorPanel::insertImage() {
    if (!_editMode || !_note) return;
    const QString file = imagePicker()(this);
    if (file.isEmpty()) return;
    launch(runInsertImage(this, file), u"NoteEditor"_s);
}

QCoro::Task<void> NoteEditorPanel::runInsertImage(NoteEditorPanel *self, QString file) {
    ObjectGuard guard(self);
    ++self->_uploads;
    self->_busy = true;
    self->updateStatus();
    ProviderContainer &container = self->_ref.container();
    auto repository = container.read(noteRepositoryProvider);
    const QString noteId = self->_note->id();
    QString failure;
    try {
        const AppImage image = co_await repository->uploadImage(file);
        const QString url = co_await repository->getImageUrl(image.filePath());
        // Into the note it was chosen for only: the editor may show another one by now.
        if (guard && self->_note && self->_note->id() == noteId) {
            QTextCursor cursor = self->_body->textCursor();
            cursor.setPosition(cursor.anchor());
            DeltaDocument::insertImage(cursor, url);
            self->_body->setTextCursor(cursor);
            // Shown from the file just chosen, so nothing is downloaded again.
            QImage local(file);
            if (!local.isNull()) {
                if (const auto key = ownPictureKey(url)) self->_pictureKeys.insert(*key);
                self->_document->addResource(QTextDocument::ImageResource, QUrl(url), fitted(local));
            } else {
                self->showPicture(url);
            }
        }
        QStringList ids;
        ids.append(image.id());
        co_await container.notifier(noteImageNotifierProvider).insertNoteImages(noteId, ids);
    } catch (const std::exception &) {
        failure = Exception::textOf(std::current_exception());
    }
    if (!guard) co_return;
    --self->_uploads;
    if (!failure.isEmpty()) SnackBar::show(self, t().error().insertImageFailed(failure), UiKit::error());
    self->_busy = self->_uploads > 0;
    self->onContentChanged();
    self->updateStatus();
}

// --- formatting ---------------------------------------------------------------------------------

void NoteEditorPanel::toggleInline(int property) {
    const bool on = !_body->textCursor().charFormat().boolProperty(property);
    setInline(property, on ? QVariant(true) : QVariant());
}

void NoteEditorPanel::setInline(int property, const QVariant &value) {
    QTextCursor cursor = _body->textCursor();
    const auto apply = [&](QTextCharFormat &f, const QTextBlockFormat &block) {
        if (value.isValid()) f.setProperty(property, value);
        else f.clearProperty(property);
        DeltaDocument::styleChar(f, block.intProperty(DeltaDocument::Header), block.hasProperty(DeltaDocument::CodeBlock));
    };
    if (!cursor.hasSelection()) {
        // What is typed next.
        QTextCharFormat f = cursor.charFormat();
        apply(f, cursor.blockFormat());
        _body->setCurrentCharFormat(f);
    } else {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        cursor.beginEditBlock();
        for (int pos = start; pos < end; ++pos) {
            QTextCursor c(_document);
            c.setPosition(pos);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            QTextCharFormat f = c.charFormat();
            apply(f, c.blockFormat());
            c.setCharFormat(f);
        }
        cursor.endEditBlock();
    }
    refreshToolbarState();
}

void NoteEditorPanel::clearFormatting() {
    QTextCursor cursor = _body->textCursor();
    if (!cursor.hasSelection()) return;
    cursor.beginEditBlock();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (int pos = start; pos < end; ++pos) {
        QTextCursor c(_document);
        c.setPosition(pos);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        QTextCharFormat f = c.charFormat();
        if (f.isImageFormat()) continue;
        for (int p : {int(DeltaDocument::Bold), int(DeltaDocument::Italic), int(DeltaDocument::Underline),
                      int(DeltaDocument::Strike), int(DeltaDocument::Code), int(DeltaDocument::Link),
                      int(DeltaDocument::Font), int(DeltaDocument::Size)}) {
            f.clearProperty(p);
        }
        DeltaDocument::styleChar(f, c.blockFormat().intProperty(DeltaDocument::Header),
                                 c.blockFormat().hasProperty(DeltaDocument::CodeBlock));
        c.setCharFormat(f);
    }
    cursor.endEditBlock();
}

void NoteEditorPanel::setHeading(int level) {
    QTextCursor cursor = _body->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat bf = cursor.blockFormat();
    if (level > 0) bf.setProperty(DeltaDocument::Header, level);
    else bf.clearProperty(DeltaDocument::Header);
    cursor.setBlockFormat(bf);
    cursor.endEditBlock();
    // The lines changed only: restyling a long note whole would hold the window.
    DeltaDocument::restyle(_document, cursor.selectionStart(), cursor.selectionEnd());
}

void NoteEditorPanel::setList(const QString &value) {
    QTextCursor cursor = _body->textCursor();
    const QString current = cursor.blockFormat().stringProperty(DeltaDocument::List);
    const bool sameKind = (current == value) || (value == u"unchecked"_s && current == u"checked"_s);
    cursor.beginEditBlock();
    DeltaDocument::applyList(cursor, sameKind ? QString() : value);
    cursor.endEditBlock();
    refreshToolbarState();
}

void NoteEditorPanel::toggleLine(int property) {
    QTextCursor cursor = _body->textCursor();
    cursor.beginEditBlock();
    QTextBlockFormat bf = cursor.blockFormat();
    if (bf.hasProperty(property)) {
        bf.clearProperty(property);
    } else {
        bf.setProperty(property, property == DeltaDocument::CodeBlock ? QVariant(u"true"_s) : QVariant(true));
    }
    cursor.setBlockFormat(bf);
    cursor.endEditBlock();
    // The lines changed only: restyling a long note whole would hold the window.
    DeltaDocument::restyle(_document, cursor.selectionStart(), cursor.selectionEnd());
}

void NoteEditorPanel::insertLink() {
    if (!_editMode || _body->isReadOnly()) return;
    launch(runInsertLink(this), u"NoteEditor"_s);
}

QCoro::Task<void> NoteEditorPanel::runInsertLink(NoteEditorPanel *self) {
    ObjectGuard guard(self);
    const QTextCursor chosen = self->_body->textCursor();
    const int start = chosen.selectionStart();
    const int end = chosen.selectionEnd();
    const int load = self->_documentLoad;
    // The link the selection starts with is offered to be changed (or, emptied, taken away).
    QString current;
    if (start < end) {
        QTextCursor first(self->_document);
        first.setPosition(start);
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        current = first.charFormat().stringProperty(DeltaDocument::Link);
    }
    auto *dialog = new NoteLinkDialog(start < end, current, self);
    // Taken when it closes: the dialog deletes itself afterwards.
    auto answer = std::make_shared<std::pair<QString, QString>>();
    connect(dialog, &QDialog::finished, self, [dialog, answer] { *answer = {dialog->text(), dialog->address()}; });
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The same note still shown, and still editable.
    if (!guard || result != QDialog::Accepted || load != self->_documentLoad || !self->_editMode ||
        self->_body->isReadOnly()) {
        co_return;
    }
    const QString text = answer->first;
    const QString address = answer->second;
    QTextDocument *document = self->_document;
    const int last = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    if (start < end) {
        // The selected characters keep their own look; only the link changes.
        for (int pos = std::min(start, last); pos < std::min(end, last); ++pos) {
            QTextCursor c(document);
            c.setPosition(pos);
            c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            QTextCharFormat cf = c.charFormat();
            if (!address.isEmpty()) cf.setProperty(DeltaDocument::Link, address);
            else cf.clearProperty(DeltaDocument::Link);
            DeltaDocument::styleChar(cf, c.blockFormat().intProperty(DeltaDocument::Header),
                                     c.blockFormat().hasProperty(DeltaDocument::CodeBlock));
            if (c.blockFormat().boolProperty(DeltaDocument::Blockquote)) cf.setFontItalic(true);
            c.setCharFormat(cf);
        }
        cursor.setPosition(std::min(start, last));
        cursor.setPosition(std::min(end, last), QTextCursor::KeepAnchor);
    } else if (!address.isEmpty()) {
        // New text carrying the link, in the look of where it goes; what is typed after it is not
        // part of the link.
        cursor.setPosition(std::min(start, last));
        QTextCharFormat plain = cursor.charFormat();
        plain.clearProperty(DeltaDocument::Link);
        const QTextBlockFormat line = cursor.blockFormat();
        const int header = line.intProperty(DeltaDocument::Header);
        const bool codeBlock = line.hasProperty(DeltaDocument::CodeBlock);
        DeltaDocument::styleChar(plain, header, codeBlock);
        if (line.boolProperty(DeltaDocument::Blockquote)) plain.setFontItalic(true);
        QTextCharFormat linked = plain;
        linked.setProperty(DeltaDocument::Link, address);
        DeltaDocument::styleChar(linked, header, codeBlock);
        if (line.boolProperty(DeltaDocument::Blockquote)) linked.setFontItalic(true);
        // One line of text: a line break typed into the field does not split the note's line.
        QString shown = text.isEmpty() ? address : text;
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        cursor.insertText(shown, linked);
        cursor.setCharFormat(plain);
        self->_body->setTextCursor(cursor);
        self->_body->setCurrentCharFormat(plain);
    }
    cursor.endEditBlock();
    if (start < end) self->_body->setTextCursor(cursor);
    self->_body->setFocus(Qt::OtherFocusReason);
    self->refreshToolbarState();
}

bool NoteEditorPanel::newLineInHeading() {
    QTextCursor cursor = _body->textCursor();
    QTextCursor start(_document);
    start.setPosition(cursor.selectionStart());
    if (start.blockFormat().intProperty(DeltaDocument::Header) == 0) return false;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QTextBlock block = cursor.block();
    const QTextBlockFormat line = block.blockFormat();
    QTextBlockFormat next = line;
    QTextCharFormat chars = cursor.charFormat();
    if (cursor.position() == block.position() + block.length() - 1) {
        // At its end: the new line is body text. The inline attributes in force go on (bold
        // stays bold); the heading's size and weight do not, and neither does a link or inline
        // code the heading ends in: what is typed next would join a link or code nobody made.
        next.clearProperty(DeltaDocument::Header);
        chars.clearProperty(DeltaDocument::Link);
        chars.clearProperty(DeltaDocument::Code);
        DeltaDocument::styleLine(next);
        DeltaDocument::styleChar(chars, 0, next.hasProperty(DeltaDocument::CodeBlock));
        if (next.boolProperty(DeltaDocument::Blockquote)) chars.setFontItalic(true);
    }
    cursor.insertBlock(next, chars);
    cursor.endEditBlock();
    _body->setTextCursor(cursor);
    _body->setCurrentCharFormat(chars);
    _body->ensureCursorVisible();
    return true;
}

bool NoteEditorPanel::eventFilter(QObject *watched, QEvent *event) {
    // A long note is laid out in slices of a few milliseconds (layOutSomeMore): Qt's own lazy
    // layout doubles its step each time, up to 200,000 characters at once, which held the window
    // for seconds in a note of 60,000 lines. Its timers wait while the slices run.
    if (event->type() == QEvent::Timer && _layingOut && watched == _document->documentLayout()) return true;
    // A new width lays the note out again from its start.
    if (watched == _body->viewport() && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent *>(event)->oldSize().width() != static_cast<QResizeEvent *>(event)->size().width()) {
        startLayoutSteps();
    }
    if (watched == _body && event->type() == QEvent::KeyPress && !_body->isReadOnly()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            newLineInHeading()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NoteEditorPanel::refreshToolbarState() {
    const QTextCursor cursor = _body->textCursor();
    const QTextCharFormat f = cursor.charFormat();
    for (auto it = _inlineButtons.begin(); it != _inlineButtons.end(); ++it) it.value()->setChecked(f.boolProperty(it.key()));
    const QString list = cursor.blockFormat().stringProperty(DeltaDocument::List);
    for (auto it = _listButtons.begin(); it != _listButtons.end(); ++it) {
        it.value()->setChecked(list == it.key() || (it.key() == u"unchecked"_s && list == u"checked"_s));
    }
    if (_heading) _heading->setCurrentIndex(qBound(0, cursor.blockFormat().intProperty(DeltaDocument::Header), 3));
    // A font or size another writer chose that is not among the choices is named as it is.
    const auto showChoice = [](QComboBox *box, const QVariant &stored, const QString &shown) {
        if (box == nullptr) return;
        const int index = box->findData(stored.isValid() ? stored.toString() : QString());
        box->setPlaceholderText(index < 0 ? shown : QString());
        box->setCurrentIndex(index);
    };
    const QVariant font = f.property(DeltaDocument::Font);
    showChoice(_fontFamily, font, font.toString());
    const QVariant size = f.property(DeltaDocument::Size);
    showChoice(_fontSize, size, QString::number(QFontInfo(f.font()).pixelSize()));
}

} // namespace kivelo
