// The helper's child processes (the web engine's own processes): the helper
// waits for them to end before it exits, so that none outlives it as an
// orphan (a zombie of init until someone reaps it).
#pragma once

namespace lirex {

// Reaps every child as it ends, running the GLib main context meanwhile
// (the engine's processes leave when their connections close); children
// still running after graceMs are killed and reaped.
void endChildProcesses(int graceMs);

}  // namespace lirex
