/*
 * Keeps the five-entry high-score tables. RecordPlace finds where a finishing time enters,
 * OpenRecordPlace shifts the slower entries down to free that place, and RecordTableOf picks which
 * level's name and time arrays in Infobank both act on.
 */
#include "store/records.h"

#include "store/infobank.h"

bool IsRealRecord(int seconds) { return uint32_t(seconds) < uint32_t(Infobank::NoRecordTime); }

QString FormatTime(uint32_t seconds)
{
    return QString::asprintf("%02u:%02u:%02u", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
}

int RecordPlace(const std::array<int, 5>& times, uint32_t s)
{
    // Times are compared as unsigned numbers.
    int p = 5;
    // Walks up from the bottom past every slower time. Example: times {10,20,20,40,50} with s = 20
    // stop at p = 3, after both equal 20s.
    while (p > 0 && static_cast<uint32_t>(times[size_t(p - 1)]) > s)
        --p;
    return p;
}

void OpenRecordPlace(std::array<QString, 5>& names, std::array<int, 5>& times, int p)
{
    // Copies from the bottom up so each entry moves before it is overwritten; with p = 4 nothing
    // moves.
    for (int i = 4; i > p; --i) {
        names[size_t(i)] = names[size_t(i - 1)];
        times[size_t(i)] = times[size_t(i - 1)];
    }
}

TRecordTable RecordTableOf(int level)
{
    switch (level) {
    case 1: return { &Infobank::MiddleRecorder, &Infobank::MiddleRecorderTimer };
    case 2: return { &Infobank::AdvanceRecorder, &Infobank::AdvanceRecorderTimer };
    default: return { &Infobank::BasicRecorder, &Infobank::BasicRecorderTimer };
    }
}
