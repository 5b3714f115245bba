// How much memory the process holds resident, for the soak run and the memory benchmarks.
#pragma once

namespace tern {

/// Resident set size now, in MB (from /proc; 0 where there is none).
double residentMegabytes();

}  // namespace tern
