#pragma once
// A hint to the processor to bring the cache line holding an address in
// ahead of its use. It never faults and changes no value, so a guess that
// misses costs only the instruction.

namespace Prefetch {

// GCC 12 drops __builtin_prefetch after a range test on its address (the
// clamps every caller needs), so on x86 the instruction is written out.
inline void Line(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p);
#endif
}

}  // namespace Prefetch
