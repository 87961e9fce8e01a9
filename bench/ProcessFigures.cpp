/*
 * Takes time, memory and CPU readings from the kernel and prints figures as text lines; the
 * functions share no state of their own.
 */
#include "ProcessFigures.h"

#include <sys/resource.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before multiplying, so a narrower time_t cannot overflow; 2 s and 5 ns give
    // 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int64_t StatusKiB(const char *key)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    const std::size_t keyLength = std::strlen(key);
    char line[256];
    int64_t value = -1;
    while (std::fgets(line, sizeof line, status)) {
        // The colon rules out longer names that merely begin with the key; after a full match,
        // that index is at most the terminator.
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':') {
            long long kib = -1;
            // %lld skips the padding and stops before the unit; without a number, value stays -1.
            if (std::sscanf(line + keyLength + 1, "%lld", &kib) == 1)
                value = kib;
            break;
        }
    }
    std::fclose(status);
    return value;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ReportFigure(const char *key, int64_t value)
{
    std::printf("%s=%" PRId64 "\n", key, value);
    std::fflush(stdout);
}

void ReportFigure(const char *key, double value)
{
    // Keeps nine significant digits, so 12.3456789012 prints as 12.3456789.
    std::printf("%s=%.9g\n", key, value);
    std::fflush(stdout);
}
