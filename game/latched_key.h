#pragma once
// Latched keys (TAB, the shifts, Enter, Page Up and Page Down): a press
// sets its key's latch, and a set latch acts once its repeat counter has
// passed 10. A press acts once, a tap too; a key held through the action
// acts again every 11 passes until it is released.

// One step of the key; true when its action is due in this pass.
bool StepLatchedKey(double key, double& latch, double& repeat);

// TAB on the selection screen: the next stage, 200 after 231.
void CycleStageOnTab();
// Left shift, then right shift: the next character of fighter 1, then of
// fighter 2, 4 after 19.
void CycleCharactersOnShift();
