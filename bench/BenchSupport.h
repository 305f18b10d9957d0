#pragma once

// What the benchmarks share: timing, CPU, and the picture they put on the
// screen so that every capture encodes the same, realistic content.

#include <QImage>
#include <QSize>

#include <chrono>
#include <sys/types.h>
#include <vector>

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start);
double Median(std::vector<double> v);
// This process's user + system CPU so far, in ms.
double ProcessCpuMs();
// utime + stime of a process, in ms (clock-tick resolution); 0 when unknown.
// On Windows only under Wine, for a process of the host.
double CpuMsOf(pid_t pid);
// The first process whose command name is `comm` (from /proc; the only one
// in a private PID namespace), or 0.
pid_t ProcessNamed(const char* comm);
// A desktop as people have it: a photo-like wallpaper (clouds of colour with
// grain), icons, two windows full of text and pictures, a task bar.
QImage DesktopPicture(QSize size);
