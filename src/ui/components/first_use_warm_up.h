#pragma once

class QObject;

namespace kivelo {

// What the first page a member opens would otherwise pay on the window's thread, paid once after
// the client's first frame instead: each weight of the client's type family that the pages draw in
// (each is a face file of its own, opened and parsed on first use) at the pages' common sizes, and
// the icon font at its common sizes (every size is an engine of its own, set up through
// fontconfig), with a few glyphs drawn; the image format plugins loaded (the first image read looks
// at each); the raster paint engine's helper threads started off the window's thread and kept;
// the answer reader threads and the worker threads started and their heaps grown by one made-up
// answer of a busy month's size; and ICU's date patterns for the member's language read. Each step is one short block of the window's
// thread. The client runs them one per event-loop turn after its first frame; the page benchmarks
// run all of them before their clock, as the client has by the time a member can open a page.
class FirstUseWarmUp
{
public:
    // Every step now, each finished before it returns (the threads it starts too).
    static void runAll();
    // One step per event-loop turn, from the next turn on, while `context` exists.
    static void runInTurns(QObject* context);
};

}  // namespace kivelo
