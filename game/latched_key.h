#pragma once
// Latched keys (TAB, the shifts, Enter): a held key sets its latch, and a
// set latch acts once its repeat counter has passed 10. A tap still acts,
// and a held key acts again every 11 passes.

// One step of the key; true when its action is due in this pass.
bool StepLatchedKey(double key, double& latch, double& repeat);

// TAB on the selection screen: the next stage, 200 after 231.
void CycleStageOnTab();
// Left shift, then right shift: the next character of fighter 1, then of
// fighter 2, 4 after 19.
void CycleCharactersOnShift();
