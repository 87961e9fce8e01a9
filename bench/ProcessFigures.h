#pragma once

#include <cstdint>

// Figures about the current process, as the benchmark programs read them.

// CLOCK_MONOTONIC in nanoseconds: the same clock in every process of the
// machine, so a parent can subtract a child's reading from its own.
int64_t MonotonicNs();

// A "Key:  N kB" line of /proc/self/status (VmHWM, VmRSS, ...), in KiB;
// -1 when the line is missing.
int64_t StatusKiB(const char *key);

// User plus system CPU time of the whole process (all threads), in seconds.
double CpuSeconds();

// Writes "key=value" on its own line to standard output, flushed: the parent
// reads the figures of a child from its output.
void ReportFigure(const char *key, int64_t value);
void ReportFigure(const char *key, double value);
