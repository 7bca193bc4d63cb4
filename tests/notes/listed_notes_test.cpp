// The paged list's notes: pages are added without copying the notes before them, and a copy taken
// earlier keeps seeing exactly its own notes.
#include "state/note/listed_notes.h"

#include <QtTest>

using namespace kivelo;
using namespace Qt::StringLiterals;

namespace {

QList<Note> notes(int from, int count) {
    QList<Note> list;
    for (int i = from; i < from + count; ++i) {
        Note::Fields f;
        f.id = u"note-%1"_s.arg(i);
        f.title = u"Note %1"_s.arg(i);
        f.groupId = u"group"_s;
        f.createdUserId = u"member"_s;
        list.append(Note(std::move(f)));
    }
    return list;
}

QStringList titles(const ListedNotes &listed) {
    QStringList out;
    for (const Note &note : listed) out.append(note.title());
    return out;
}

} // namespace

class ListedNotesTest : public QObject {
    Q_OBJECT

private slots:
    void pagesAddAfterWhatIsListed() {
        ListedNotes first(notes(0, 2));
        ListedNotes second = first;
        second.append(notes(2, 2));
        // The earlier copy still sees its two notes; the later one extends it.
        QCOMPARE(titles(first), (QStringList{u"Note 0"_s, u"Note 1"_s}));
        QCOMPARE(titles(second), (QStringList{u"Note 0"_s, u"Note 1"_s, u"Note 2"_s, u"Note 3"_s}));
        QVERIFY(second.extends(first));
        QVERIFY(!first.extends(second));
        QVERIFY(!(first == second));

        // A page added to the earlier copy goes into a store of its own: the later copy is unchanged.
        ListedNotes branch = first;
        branch.append(notes(10, 1));
        QCOMPARE(titles(branch), (QStringList{u"Note 0"_s, u"Note 1"_s, u"Note 10"_s}));
        QCOMPARE(titles(second), (QStringList{u"Note 0"_s, u"Note 1"_s, u"Note 2"_s, u"Note 3"_s}));
        QVERIFY(!branch.extends(second));
        QVERIFY(!second.extends(branch));
        QVERIFY(branch.extends(ListedNotes()));

        // Equal notes are equal lists, whichever store holds them.
        QVERIFY(ListedNotes(notes(0, 4)) == second);
        QVERIFY(!ListedNotes(notes(0, 4)).extends(second));
        QCOMPARE(ListedNotes().size(), 0);
        QVERIFY(ListedNotes().begin() == ListedNotes().end());
    }
};

QTEST_APPLESS_MAIN(ListedNotesTest)
#include "listed_notes_test.moc"
