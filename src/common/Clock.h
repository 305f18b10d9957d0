#pragma once

#include <QDateTime>
#include <functional>

// The wall clock (local time, millisecond resolution). Tests replace its
// source to stamp, cross midnight and compare without waiting.
namespace Clock {
QDateTime Now();
QDate Date();
// An empty function restores the system clock.
void SetSourceForTests(std::function<QDateTime()> source);
} // namespace Clock
