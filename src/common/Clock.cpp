#include "common/Clock.h"

#include <utility>

namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::Now() {
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate Clock::Date() {
    return Now().date();
}

void Clock::SetSourceForTests(std::function<QDateTime()> s) {
    source() = std::move(s);
}
