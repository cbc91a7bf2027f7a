// A write killed half-way, as a power cut or a kill would stop it: the work runs in a child
// process, and the atomic writer's hook kills that child at the chosen step of its first write.
#pragma once
#include <functional>

#include "runtime/gb_atomic_file.h"

// True when the child died of SIGKILL at `step` of a write; false when it finished the work or
// ended in any other way. Waits at most 20 seconds for the child.
bool killed_during_write(GBAtomicStep step, const std::function<void()>& work);
