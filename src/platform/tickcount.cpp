#include "platform/tickcount.h"

#include <QElapsedTimer>

namespace {
std::function<uint32_t()>& Source()
{
    static std::function<uint32_t()> source;
    return source;
}
} // namespace

uint32_t GetTickCount()
{
    if (auto& s = Source())
        return s();
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    // Start from a boot-like offset so that wrapping arithmetic is exercised
    // the same way in every run rather than only after weeks of uptime.
    return static_cast<uint32_t>(static_cast<uint64_t>(timer.elapsed()) + 1000u);
}

void SetTickSource(std::function<uint32_t()> source) { Source() = std::move(source); }
