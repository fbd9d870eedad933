#pragma once
// Ctrl-C (SIGINT) and SIGTERM on SDL: SDL turns the first into a quit the
// program takes at its next pump, and so ends through its end sequence. A
// program that takes no quit any more (its end sequence under way, or stuck
// in a call that never returns) still ends: a signal during the end
// sequence, or a second one of a kind, ends the process at once, but for a
// write being put in place, which finishes first (end_at_once.h). A signal
// the program was started to ignore stays ignored.

// Takes the two signals over from SDL's handler; once SDL's events are up.
void HoldSdlEndSignals();
// Gives them back to SDL's handler, before SDL's events are shut down.
void ReleaseSdlEndSignals();
