#pragma once

#include "model/core/note/note.h"
#include "reactive/reactive.h"
#include "ui/layout/page_leave_guard.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace kivelo {

class CategorySidePanel;
class NoteEditorPanel;
class VirtualList;

// The note page of the desktop layout: the folders with their counts (200), the paged note list of
// the chosen folder (280, more pages load near its end) and the editor of the chosen note. Every
// path that leaves a note with unsaved changes (another note, a new note, another folder, a
// search result, and through the layout another page, sign-out, a group switch or closing the
// window) asks first.
class DesktopNotePage : public QWidget, public PageLeaveGuard {
    Q_OBJECT

public:
    explicit DesktopNotePage(ProviderContainer &container, QWidget *parent = nullptr);
    ~DesktopNotePage() override;

    VirtualList *noteList() const { return _list; }
    NoteEditorPanel *editor() const { return _editor; }

    // Opens the note, asking first when the open one has unsaved changes.
    void selectNote(const QString &id);
    void selectFolder(const std::optional<QString> &folderId);
    void createNewNote();
    void openSearch();

    bool hasUnsavedInput() const override;
    QCoro::Task<bool> confirmLeave() override;

    // The short date of a row: "Today 9:05", "Yesterday", "3 days ago" or 2024/3/5, counted in
    // local calendar days (a time in the future counts as today).
    static QString formatDate(const Timestamp &updatedAt, const QDateTime &now);

private:
    QWidget *buildFolderPanel();
    QWidget *buildListPanel();
    QWidget *buildEditorArea();
    void renderFolders();
    void renderList();
    void renderEditor();
    void watchList();
    void showInPlaceOfList(QWidget *view);
    void showNoteMenu(const Note &note);
    void showFolderMenu(const class NoteFolder &folder);
    void maybeLoadMore();

    static QCoro::Task<bool> askToLeave(DesktopNotePage *self, bool forNewNote);
    static QCoro::Task<void> runSelectNote(DesktopNotePage *self, QString id);
    static QCoro::Task<void> runSelectFolder(DesktopNotePage *self, std::optional<QString> folderId);
    static QCoro::Task<void> runCreate(DesktopNotePage *self);
    static QCoro::Task<void> runDeleteNote(DesktopNotePage *self, Note note);
    static QCoro::Task<void> runMoveNote(DesktopNotePage *self, Note note);
    static QCoro::Task<void> runDeleteFolder(DesktopNotePage *self, QString id, QString name);

    WidgetRef _ref;
    CategorySidePanel *_folders = nullptr;
    QVBoxLayout *_listArea = nullptr;
    QWidget *_listStandIn = nullptr;
    class Rows;
    std::unique_ptr<Rows> _rows;
    VirtualList *_list = nullptr;
    std::optional<QString> _watchedFolder;
    // A note just created: the list scrolls to it once its row is there (it is inserted above
    // whatever the list shows, which would otherwise stay in place).
    std::optional<QString> _revealNoteId;
    std::optional<QString> _rowsFolder; // the folder whose notes the list shows
    bool _watching = false;
    QStackedWidget *_editorArea = nullptr;
    NoteEditorPanel *_editor = nullptr;
    QWidget *_editorMessage = nullptr;
};

} // namespace kivelo
