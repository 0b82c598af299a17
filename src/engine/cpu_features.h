// Which wide vector steps the processor offers, as glibc sees it where it can tell: glibc
// leaves out what GLIBC_TUNABLES turns off (glibc.cpu.hwcaps=-AVX512BW,-AVX2), so the narrower
// paths can be run on a wide machine.
#pragma once

namespace zentrask::engine {

#if defined(__x86_64__)
[[nodiscard]] bool HasAvx2();
/// AVX-512 with byte and word steps (F and BW).
[[nodiscard]] bool HasAvx512();
#endif

}  // namespace zentrask::engine
