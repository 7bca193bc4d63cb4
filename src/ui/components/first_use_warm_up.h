#pragma once

class QObject;

namespace kivelo {

// What the first page a member opens would otherwise pay on the window's thread, paid once after
// the client's first frame instead: each weight of the client's type family that the pages draw in
// (each is a face file of its own, opened and parsed on first use, and its engines set up through
// fontconfig) with a few sizes' glyphs drawn, the image format plugins loaded (the first image
// read looks at each), and ICU's date patterns for the member's language read. Each step is one short block of the window's thread. The client runs them one per
// event-loop turn after its first frame; the page benchmarks run all of them before their clock, as
// the client has by the time a member can open a page.
class FirstUseWarmUp
{
public:
    // Every step now.
    static void runAll();
    // One step per event-loop turn, from the next turn on, while `context` exists.
    static void runInTurns(QObject* context);
};

}  // namespace kivelo
