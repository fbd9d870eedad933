#pragma once
// The handheld graphics' static start, in one place and one order rather
// than left to the order the linker lays out static constructors in.

// The trigonometry's constants, the front end's context, the 2D renderer's
// records, and the cel-shade steps emptied. The constant tables themselves
// are built at compile time. A second call does nothing new.
void StartHandheldGraphics();
