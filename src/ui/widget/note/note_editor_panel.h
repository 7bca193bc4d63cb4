#pragma once

#include "model/core/note/note.h"
#include "reactive/reactive.h"

#include <QBasicTimer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextDocument;
class QTextEdit;
class QComboBox;

namespace kivelo {

class SafeTextDocument;
class NoteLinkLook;
struct BuiltNoteDocument;

// The editor of the selected note: view mode (read-only, an Edit button) or edit mode (the
// formatting toolbar, picture insert, the unsaved mark and Save). The body is a rich-text document
// stored as delta JSON. Ctrl+S (and Meta+S) save whenever the focus is inside. A failed save keeps
// the text and the unsaved mark and says why.
class NoteEditorPanel : public QWidget {
    Q_OBJECT

public:
    explicit NoteEditorPanel(ProviderContainer &container, QWidget *parent = nullptr);
    ~NoteEditorPanel() override;

    // Chooses the picture file to insert; the file dialog unless a test sets another.
    static void setImagePicker(std::function<QString(QWidget *)> picker);

    // Shows `note`; a note with the id already shown is ignored (after a save the reloaded record
    // keeps what is on screen). `editMode` applies to a new note only.
    void setNote(const Note &note, bool editMode);
    const std::optional<Note> &note() const { return _note; }

    bool isEditMode() const { return _editMode; }
    // A long note's document is still being read (away from the window's thread): the editor
    // shows that it is loading, and takes no edits, no edit mode and no save until it is in place.
    bool isLoading() const { return _loading; }
    bool hasUnsavedChanges() const { return _dirty; }
    bool isBusy() const { return _busy; }
    // A long note is laid out a slice at a time after it is shown; true until its last line is.
    bool isLayingOut() const { return _layingOut; }
    QLineEdit *titleField() const { return _title; }
    QTextEdit *body() const { return _body; }
    QPushButton *saveButton() const { return _save; }
    QPushButton *editButton() const { return _edit; }
    // The body as stored: delta JSON with picture ids.
    QString storedContent() const;

    void enterEditMode();
    void save();
    void insertImage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QWidget *buildToolbar();
    void showMode(bool edit);
    // Gives the keyboard back to the body after a toolbar action (edit mode only).
    void backToText();
    // Puts a read document in the editor, with its mode and unsaved mark.
    void showDocument(BuiltNoteDocument built);
    void showFirstScreen(BuiltNoteDocument built);
    // Builds the document of `content` on a worker: its first screen, then the whole note.
    void buildLater(const QString &content, int load);
    void placeDocument(BuiltNoteDocument &built);
    // Lays a long document out from its start in slices that leave the window free.
    void startLayoutSteps();
    void layOutSomeMore();
    void updateStatus();
    void onContentChanged();
    // Gives every picture of the new document what can be shown at once (the picture when the
    // image cache holds it, else a box of its size when that is known) and starts loading the
    // others; the text is shown without waiting for any of them.
    // `pictures`: the names of the document's pictures, each once.
    void loadPictures(const Note &note, QTextDocument *document, const QStringList &pictures);
    void showPicture(const QString &name);
    // Puts a picture that arrived, at the width it is shown, into the lines that show it, laying
    // out only those lines.
    void applyPicture(const QString &key, const QImage &image);
    // Scales a photo down to the shown width on a worker thread, then applies it.
    void fitLater(const QString &key, const QImage &image);
    void toggleInline(int property);
    // Sets (or, with an invalid value, clears) an inline attribute on the selection, or on what is
    // typed next when nothing is selected.
    void setInline(int property, const QVariant &value);
    void setHeading(int level);
    void setList(const QString &value);
    void toggleLine(int property);
    void clearFormatting();
    void insertLink();
    static QCoro::Task<void> runInsertLink(NoteEditorPanel *self);
    // Enter in a heading: at its end the new line is body text, inside it both parts stay heading
    // lines, drawn as such (the editor's own Enter drew the new line as body text while its delta
    // line attribute stayed a heading). False when Enter is left to the editor.
    bool newLineInHeading();
    void refreshToolbarState();
    static QCoro::Task<void> runSave(NoteEditorPanel *self);
    static QCoro::Task<void> runInsertImage(NoteEditorPanel *self, QString file);
    // Signs the pictures of one opening (`load`) that the cache does not hold; `files` by picture
    // id, an empty file for a picture not among the note's rows (looked up first).
    static QCoro::Task<void> runSignPictures(NoteEditorPanel *self, int load, QHash<QString, QString> files);
    static QCoro::Task<void> runSignPicture(NoteEditorPanel *self, int load, QString id, QString file);

    WidgetRef _ref;
    std::optional<Note> _note;
    bool _editMode = false;
    bool _loading = false;
    bool _showingFirstScreen = false; // of a long note, while the rest is built
    // Counts the documents asked for: a document read for an earlier note is dropped.
    int _documentLoad = 0;
    bool _dirty = false;
    // A long document is being laid out in slices, up to `_laidOutTo`.
    bool _layingOut = false;
    int _laidOutTo = 0;
    QBasicTimer _layoutSteps;
    bool _busy = false;
    int _uploads = 0;
    // Counts the notes opened: a picture signed for an earlier one is not asked for any more.
    int _pictureLoad = 0;
    // Pictures asked from the disk cache without an address: signed after all if that fails.
    QSet<QString> _fromDisk;
    // The image cache's keys of the pictures the document shows (or showed): other arrivals are
    // not looked for in it.
    QSet<QString> _pictureKeys;
    QString _initialTitle;
    QString _initialContent;
    int _initialLength = 0; // the document's character count when _initialContent was taken
    SafeTextDocument *_document = nullptr;
    NoteLinkLook *_linkLook = nullptr;
    QWidget *_viewTools = nullptr;
    QWidget *_editTools = nullptr;
    QLineEdit *_title = nullptr;
    QTextEdit *_body = nullptr;
    QStackedWidget *_bodyStack = nullptr;
    QPushButton *_save = nullptr;
    QPushButton *_edit = nullptr;
    QLabel *_status = nullptr;
    QComboBox *_heading = nullptr;
    QComboBox *_fontFamily = nullptr;
    QComboBox *_fontSize = nullptr;
    QPushButton *_linkTool = nullptr;
    QHash<int, QPushButton *> _inlineButtons;
    QHash<QString, QPushButton *> _listButtons;
};

} // namespace kivelo
