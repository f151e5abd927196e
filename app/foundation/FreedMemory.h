#pragma once

namespace stelvane {

// Gives the system back the memory that this process has freed but its allocator still holds.
// glibc keeps what a thread frees in that thread's arena, to hand out again there; after a
// large passing job on a worker (an import reads hundreds of megabytes) it would stay resident
// for the rest of the run. Any thread; costs a walk over the allocator's arenas.
void returnFreedMemory();

} // namespace stelvane
