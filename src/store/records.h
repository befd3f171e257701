#pragma once
// The high-score tables: five fastest finishes per preset level, best first.

#include <QString>
#include <array>
#include <cstdint>

// Whether a table's time is a finish: the placeholder's 09:59:59 is none, and
// no finish can take that time (it would not enter the table).
bool IsRealRecord(int seconds);

// Seconds as "hh:mm:ss"; the hours are not limited (100 hours: "100:00:00").
QString FormatTime(uint32_t seconds);

// Where a time of s seconds enters a table of five times, best first: below
// every entry that is not slower, so an earlier equal finish keeps its place.
// 5 when it does not enter.
int RecordPlace(const std::array<int, 5>& times, uint32_t s);

// Makes room at place p (0..4): entries p..3 move one down, the fifth is
// dropped.
void OpenRecordPlace(std::array<QString, 5>& names, std::array<int, 5>& times, int p);

// The table of a preset level (0 Basic, 1 Middle, 2 Advance) in Infobank.
struct TRecordTable {
    std::array<QString, 5>* Names;
    std::array<int, 5>* Times;
};
TRecordTable RecordTableOf(int level);
