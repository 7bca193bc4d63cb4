// The members' latest moods, the recent notes and the recent album pictures.

#include "ui/widget/dashboard/dashboard_cards.h"

#include "design_system/app_theme.h"
#include "design_system/material_icon.h"
#include "i18n/locale_settings.h"
#include "i18n/text_binding.h"
#include "state/album/album_state.h"
#include "state/dashboard/dashboard_moods.h"
#include "data/preferences_service.h"
#include "state/note/note_state.h"
#include "ui/components/avatar_image.h"
#include "ui/components/ui_kit.h"
#include "ui/widget/dashboard/dashboard_rules.h"
#include "design_system/theme_binding.h"
#include "widgets/network_image_cache.h"
#include "widgets/progress_ring.h"

#include <QtMath>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kivelo {

using namespace Qt::StringLiterals;

namespace {

// Painting asks for the palette anew, so a repaint after a theme change draws in the new colours.
AppColors mediaColors() { return AppTheme::instance().colors(); }

// A centred face in plain text, so that the string is never read as markup.
QLabel *emojiLabel(const QString &emoji, int pixelSize, QWidget *parent) {
    auto *label = new QLabel(emoji, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    // The colour faces where the system has them; other fonts draw them as outlines.
    f.setFamilies({u"Noto Color Emoji"_s, f.family()});
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A square picture of the album, cropped to cover the square and clipped to rounded corners; a
// placeholder while it loads, when it cannot be loaded, and for an entry without a URL. A plain
// network picture, kept in memory only (never in the disk cache), under the stored image's id so a
// new signed URL for the same picture costs no download.
class PhotoThumbnail : public QWidget {
public:
    // The signals are connected before the picture is asked for, so that no answer slips past
    // between the two. A picture already in memory is taken by load() at once, and the closing
    // showRing() then finds nothing to wait for. The prefix keeps these entries apart from any
    // stored under the bare image id.
    PhotoThumbnail(const QString &key, QString url, QWidget *parent)
        : QWidget(parent), _key(u"dashboard-photo:"_s + key), _url(std::move(url)) {
        setObjectName(u"dashboardPhoto"_s);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Without a URL there is no ring and no connection: the widget stays on its placeholder,
        // and showRing() and placeRing() return at the null ring.
        if (_url.isEmpty()) return;
        _ring = new ProgressRing(16, 2, AppColorSlot::tertiaryLabel, this);
        NetworkImageCache &cache = NetworkImageCache::instance();
        // The photo is decoded only as large as its cell (see resizeEvent), not whole.
        connect(&cache, &NetworkImageCache::scaledImageReady, this,
                [this](const QString &key, int side, const QImage &image) {
                    // The cache is shared, so this thumbnail also hears of pictures that are not
                    // its own. The side is compared too: once a resize has asked for a larger
                    // step, a late answer for the earlier step is dropped.
                    if (key != _key || side != _side) return;
                    _image = image;
                    _failed = false;
                    showRing();
                    update();
                });
        connect(&cache, &NetworkImageCache::imageFailed, this, [this](const QString &key) {
            // When a larger copy fails, the smaller picture stays on show; the failure icon is for
            // a thumbnail that has nothing to draw.
            if (key != _key || !_image.isNull()) return;
            _failed = true;
            showRing();
            update();
        });
        // The layout has not sized the widget yet, so the first request goes by the 96 px hint: at
        // a device pixel ratio of 1.5 that is 144 pixels, which decodeSide() turns into a step.
        load(sizeHint());
        showRing();
    }

    bool hasUrl() const { return !_url.isEmpty(); }
    bool loaded() const { return !_image.isNull(); }
    bool failed() const { return _failed; }

    // The layout asks heightForWidth() for the height and gets the width back: a cell 120 px wide
    // wants to be 120 px high.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {96, 96}; }

protected:
    // Draws one of four looks: the picture, the icon for an entry without a URL, the failure icon,
    // or the bare fill while loading, over which the ring turns. The picture is tested first, so
    // it wins over an earlier failure.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The height is capped at the width: a cell of 100 by 120 is painted in its top 100 by
        // 100, and the strip below stays bare.
        const QRect square(0, 0, width(), std::min(width(), height()));
        QPainterPath clip;
        clip.addRoundedRect(square, 8, 8);
        // Set before either branch paints, so that picture and placeholder both get the rounded
        // corners.
        painter.setClipPath(clip);
        const AppColors c = mediaColors();
        if (!_image.isNull()) {
            // Scaled until both sides cover the square; the clip cuts off what hangs over. A
            // picture of 400 by 300 in a 100 px square becomes 133 by 100 and starts at x = 49 -
            // 66 + 1 = -16, so about as much is lost on the left as on the right.
            const QSize scaled = _image.size().scaled(square.size(), Qt::KeepAspectRatioByExpanding);
            // QRect::center() rounds down: a side of 100 px gives 49, and 49 - 50 would start the
            // picture at -1, leaving the last row or column of the square uncovered. The added 1
            // brings it back to 0.
            const QRect target(square.center().x() - scaled.width() / 2 + 1, square.center().y() - scaled.height() / 2 + 1,
                               scaled.width(), scaled.height());
            painter.drawImage(target, _image);
            return;
        }
        painter.fillRect(square, c.tertiaryFill());
        // The same rounding as for the picture: 49 - 12 + 1 = 38 leaves 38 px on either side of
        // the icon in a 100 px square.
        const QRect icon(square.center().x() - 12 + 1, square.center().y() - 12 + 1, 24, 24);
        if (_url.isEmpty()) {
            MaterialIcon::paint(painter, icon, u"image"_s, c.quaternaryLabel());
        } else if (_failed) {
            MaterialIcon::paint(painter, icon, u"image_not_supported"_s, c.quaternaryLabel());
        }
        // Loading: the ring spins in the centre (showRing).
    }

    void resizeEvent(QResizeEvent *) override {
        // A wider cell than the copy was decoded for asks for a larger one; the smaller stays
        // shown until it comes.
        if (!_url.isEmpty() && NetworkImageCache::decodeSide(pixels(size())) > _side) load(size());
        // Comes after load(), which may have found the larger copy in memory; the ring is then
        // hidden, and otherwise centred anew.
        showRing();
    }

private:
    // The ring turns only while the picture loads.
    void showRing() {
        if (!_ring) return;
        // The ring does not follow _image and _failed by itself, so code that changes either must
        // call showRing() afterwards.
        _ring->setVisible(_image.isNull() && !_failed);
        placeRing();
    }
    // In a cell taller than it is wide, the ring sits in the middle of the painted square at the
    // top, not of the whole widget.
    void placeRing() {
        if (!_ring) return;
        const int side = std::min(width(), height());
        _ring->move((width() - _ring->width()) / 2, (side - _ring->height()) / 2);
    }
    // Only the width counts, as the cells are square. Rounding up keeps the request from falling
    // short of the cell: 97 px at a ratio of 1.25 is 121.25 and becomes 122.
    QSize pixels(QSize cell) const {
        const int side = qCeil(cell.width() * devicePixelRatioF());
        return {side, side};
    }
    // _side is set before the request because the answering signal is compared with it. A null
    // return means that the picture is not at hand and is awaited by signal; _image is then left
    // alone, so a smaller copy stays visible.
    void load(QSize cell) {
        _side = NetworkImageCache::decodeSide(pixels(cell));
        const QImage image = NetworkImageCache::instance().requestInMemory(_key, QUrl(_url), pixels(cell));
        if (!image.isNull()) _image = image;
    }

    QString _key;
    QString _url;
    QImage _image;
    int _side = 0; // the step the photo is asked for at
    bool _failed = false;
    // Null for an entry without a URL; otherwise a child of this widget and deleted with it.
    ProgressRing *_ring = nullptr;
};

// A row of three square cells: as tall as one cell is wide.
class SquareCellRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The height is the width less two 4 px gaps, divided by three: at 320 px, (320 - 8) / 3 =
    // 104. setFixedHeight() brings on another resize event, and the comparison ends it there,
    // since the height then fits. The gap and the number of cells must match photoRow(), or the
    // cells are no longer square.
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        const int cell = std::max(0, (width() - 2 * 4) / 3);
        if (height() != cell) setFixedHeight(cell);
    }
};

// Three equal square cells 4 px apart; missing entries leave their cell blank.
QWidget *photoRow(const QList<RecentPhoto> &entries, QWidget *parent) {
    auto *row = new SquareCellRow(parent);
    // A floor for the time before the first resize; the row's own setFixedHeight() then overrides
    // it.
    row->setMinimumHeight(60);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // Three cells are made however few entries there are, so a lone picture takes a third of the
    // row rather than its whole width.
    for (int i = 0; i < 3; ++i) {
        if (i < entries.size()) {
            const RecentPhoto &photo = entries.at(i);
            // Without an image id the URL serves as the key, as entries without one would
            // otherwise share a single key.
            h->addWidget(new PhotoThumbnail(photo.imageId.isEmpty() ? photo.imageUrl : photo.imageId, photo.imageUrl, row), 1);
        } else {
            auto *blank = new QWidget(row);
            blank->setObjectName(u"dashboardPhotoBlank"_s);
            // The same policy and stretch as a thumbnail, so that the blank gets the same width.
            blank->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            h->addWidget(blank, 1);
        }
    }
    return row;
}

} // namespace

// --- mood ------------------------------------------------------------------------------------

DashboardMoodCard::DashboardMoodCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().dashboard().mood(); }, dashboard::iconPath("smile-plus.svg"), AppColorSlot::yellow,
                    dashboard::navigateTo(container, DesktopPage::mood), parent),
      _ref(container, this) {
    setObjectName(u"dashboardMoodCard"_s);
    // New moods redraw the card through watch(), a change of language through bind(), which also
    // does the first drawing. The labels hold plain strings, so a new language needs the whole
    // body built again.
    _ref.watch(dashboardMoodsProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); });
}

void DashboardMoodCard::render() {
    // The mood form reloads the journal's recent moods after a save or a delete. The card reads them
    // through a value of its own, for which that is a change of its input; like a reload of the
    // journal's value itself, it keeps showing what it has until the new moods arrive.
    const AsyncValue<QList<DashboardMoodEntry>> &read = _ref.read(dashboardMoodsProvider);
    const AsyncValue<QList<DashboardMoodEntry>> moods = read.isReloading() ? read.toLoading(true) : read;
    moods.when(
        [this](const QList<DashboardMoodEntry> &list) {
            auto *body = new QWidget(this);
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(16, 12, 16, 16);
            // With no mood there is no newest entry to head the card; an invitation to record one
            // takes its place, centred by the stretch above and below it.
            if (list.isEmpty()) {
                layout->addStretch();
                layout->addWidget(emojiLabel(moodEmoji(1), 40, body));
                auto *message = UiKit::label(t().dashboard().noMoodRecords(), 13, QFont::Normal,
                                             AppColorSlot::tertiaryLabel, body);
                message->setObjectName(u"dashboardCardMessage"_s);
                message->setAlignment(Qt::AlignCenter);
                layout->addWidget(message);
                layout->addSpacing(8);
                auto *record = UiKit::filledButton(QString(), t().dashboard().recordMood(), AppColorSlot::blue, body);
                record->setObjectName(u"dashboardRecordMood"_s);
                // Keeps Enter in a surrounding dialog from pressing this button as the default
                // one.
                record->setAutoDefault(false);
                QFont f = record->font();
                f.setWeight(QFont::DemiBold);
                record->setFont(f);
                connect(record, &QPushButton::clicked, this, [this] {
                    // The recorder and the window are looked up at the click, not when the button
                    // is built, so both are the ones in force at that moment.
                    const DashboardMoodRecorder recorder = _ref.read(dashboardMoodRecorderProvider);
                    recorder(_ref.container(), window());
                });
                layout->addWidget(record, 0, Qt::AlignHCenter);
                layout->addStretch();
                showContent(body);
                return;
            }
            // The return above has dealt with the empty list, so first() has an entry to give. As
            // the list is newest first, that entry is the latest mood of them all.
            const QList<DashboardMoodEntry> latest = dashboard::latestMoodPerMember(list);
            auto *header = new QWidget(body);
            auto *h = new QHBoxLayout(header);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(6);
            auto *name = new DashboardText(dashboard::memberMoodHeader(latest.first()), 15, QFont::DemiBold,
                                           AppColorSlot::label, header);
            name->setObjectName(u"dashboardMoodHeader"_s);
            name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); // the face follows the name
            h->addWidget(name);
            h->addWidget(emojiLabel(moodEmoji(latest.first().moodType), 18, header));
            h->addStretch(1);
            layout->addWidget(header);
            layout->addSpacing(12);

            // Made without a parent; setWidget() below makes the scroll area its owner.
            auto *strip = new QWidget();
            auto *members = new QHBoxLayout(strip);
            members->setContentsMargins(0, 0, 0, 0);
            members->setSpacing(16);
            // Members past the limit are left out: of 8 the first 6 get a column, and no line
            // counts the others.
            const int shown = std::min<int>(int(latest.size()), dashboard::kMaxMoodMembers);
            for (int i = 0; i < shown; ++i) {
                const DashboardMoodEntry &mood = latest.at(i);
                auto *column = new QWidget(strip);
                column->setObjectName(u"dashboardMoodMember"_s);
                column->setProperty("moodEmoji", moodEmoji(mood.moodType));
                auto *v = new QVBoxLayout(column);
                v->setContentsMargins(0, 0, 0, 0);
                v->setSpacing(4);
                v->addWidget(new AvatarImage(mood.member, 40, column), 0, Qt::AlignHCenter);
                v->addWidget(emojiLabel(moodEmoji(mood.moodType), 18, column));
                members->addWidget(column);
            }
            // Holds a few columns to the left; the strip fills the viewport, and without the
            // stretch they would spread over its width.
            members->addStretch();
            auto *scroll = new QScrollArea(body);
            scroll->setObjectName(u"dashboardMoodStrip"_s);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // The card shows through: only the avatars and faces are drawn.
            scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
            scroll->viewport()->setAutoFillBackground(false);
            strip->setAutoFillBackground(false);
            scroll->setWidget(strip);
            // With the vertical bar off, a lower area would cut off the faces, so it keeps the
            // height the columns need and 12 px more.
            scroll->setMinimumHeight(strip->sizeHint().height() + 12);
            layout->addWidget(scroll);
            layout->addStretch();
            showContent(body);
        },
        [this](const std::exception_ptr &) {
            showError(t().error().failedToLoad());
        },
        [this] { showLoading(); });
}

// --- notes -----------------------------------------------------------------------------------

DashboardNoteCard::DashboardNoteCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().dashboard().note(); }, dashboard::iconPath("memo-pad.svg"), AppColorSlot::tertiary,
                    dashboard::navigateTo(container, DesktopPage::note), parent),
      _ref(container, this) {
    setObjectName(u"dashboardNoteCard"_s);
    _ref.watch(recentNotesProvider, [this] { render(); });
    TextBinding::bind(this, [this] { render(); });
}

void DashboardNoteCard::render() {
    const AsyncValue<QList<Note>> &notes = _ref.read(recentNotesProvider);
    notes.when(
        [this](const QList<Note> &list) {
            if (list.isEmpty()) {
                showEmpty(u"note"_s, t().dashboard().noNotes());
                return;
            }
            auto *body = new QWidget(this);
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(8, 8, 8, 12);
            layout->setSpacing(2);
            // mid() stops at the end of the list: of 3 notes it gives 3, of 9 the first 4, in the
            // provider's order.
            for (const Note &note : list.mid(0, dashboard::kMaxNotes)) {
                auto *row = new DashboardRow({}, body);
                row->setObjectName(u"dashboardNoteRow"_s);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(8, 8, 8, 8);
                h->setSpacing(10);
                h->addWidget(UiKit::icon(u"description"_s, 18, AppColorSlot::tertiaryLabel, row));
                // Replaced for display only. A title made of blanks is not empty and is shown as
                // it stands.
                const QString title = note.title().isEmpty() ? t().dashboard().untitledNote() : note.title();
                auto *text = new DashboardText(title, 14, QFont::Normal, AppColorSlot::label, row);
                text->setObjectName(u"dashboardNoteTitle"_s);
                h->addWidget(text, 1);
                layout->addWidget(row);
            }
            layout->addStretch();
            showContent(body);
        },
        [this](const std::exception_ptr &) {
            showError(t().error().failedToLoad());
        },
        [this] { showLoading(); });
}

// --- album -----------------------------------------------------------------------------------

DashboardAlbumCard::DashboardAlbumCard(ProviderContainer &container, QWidget *parent)
    : DashboardCard([] { return t().dashboard().album(); }, dashboard::iconPath("album.svg"), AppColorSlot::quaternary,
                    dashboard::navigateTo(container, DesktopPage::album), parent),
      _ref(container, this) {
    setObjectName(u"dashboardAlbumCard"_s);
    // This first drawing shows the loading state, as _groupRead is still false; watchSavedGroup()
    // then finds out which group's pictures to watch.
    TextBinding::bind(this, [this] { render(); });
    launch(watchSavedGroup(this), u"DashboardAlbumCard"_s);
}

// The card may be destroyed while the preference is being read, so the guard is made before the
// wait and tested before `self` is touched again.
QCoro::Task<void> DashboardAlbumCard::watchSavedGroup(DashboardAlbumCard *self) {
    ObjectGuard guard(self);
    const std::optional<QString> groupId = co_await PreferencesService().loadGroupId();
    if (!guard) co_return;
    self->_groupId = groupId;
    // Tells "not read yet" from "read, and there is none", which an empty _groupId alone cannot:
    // render() shows loading for the one and the empty message for the other.
    self->_groupRead = true;
    if (groupId) {
        self->_ref.watch(recentPhotosProvider(*groupId), [self] { self->render(); });
        // The pictures stay for the session once read; a read that failed is read again each time
        // the dashboard is shown.
        self->_ref.readAgainIfFailed(recentPhotosProvider(*groupId));
    }
    // Needed without a group as well: nothing is watched then, so no change of data would take the
    // card out of its loading state.
    self->render();
}

void DashboardAlbumCard::render() {
    if (!_groupRead) {
        showLoading();
        return;
    }
    // Must come before the provider is read below, which dereferences _groupId.
    if (!_groupId) {
        showEmpty(u"photo_library"_s, t().dashboard().noPhotos()); // no household: nothing to ask
        return;
    }
    const AsyncValue<QList<RecentPhoto>> &photos = _ref.read(recentPhotosProvider(*_groupId));
    photos.when(
        [this](const QList<RecentPhoto> &list) {
            if (list.isEmpty()) {
                showEmpty(u"photo_library"_s, t().dashboard().noPhotos());
                return;
            }
            const QList<RecentPhoto> shown = list.mid(0, dashboard::kMaxPhotos);
            auto *body = new QWidget(this);
            auto *layout = new QVBoxLayout(body);
            layout->setContentsMargins(16, 12, 16, 16);
            layout->setSpacing(4);
            layout->addWidget(photoRow(shown.mid(0, 3), body));
            // Five pictures make a row of three and a row of two with a blank; three or fewer make
            // no second row, so it is never all blanks.
            if (shown.size() > 3) layout->addWidget(photoRow(shown.mid(3, 3), body));
            layout->addStretch();
            showContent(body);
        },
        [this](const std::exception_ptr &) {
            showError(t().error().failedToLoad());
        },
        [this] { showLoading(); });
}

} // namespace kivelo
