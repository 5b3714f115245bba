/*
 * Scales the second statm field, resident pages, by the page size: 2560 pages of 4096 bytes give
 * 10.
 */
#include "platform/ResidentMemory.h"

#include <cstdio>

#include <unistd.h>

namespace tern {

double residentMegabytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    if (got != 2) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace tern
