// Node pool: where node records live. Records come from large blocks rather
// than one heap allocation each, so the records of nodes made one after
// another lie side by side, apart from child lists and kind records, and a
// new record takes the lowest free place. A scene walked in about the order
// it was made (a loaded table above all) then streams through memory.
#pragma once

#include "scene/node.h"

// A record's worth of uninitialised memory; none when memory runs out.
NPnode* npNodePoolTake();

// Returns a record that npNodePoolTake gave; none is ignored.
void npNodePoolGive(NPnode* node);

// Records taken and not yet given back, over the whole process.
int npNodePoolLiveCount();
