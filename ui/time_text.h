#pragma once

#include <chrono>
#include <ctime>
#include <string>

namespace tavrel::ui {

// A time and date as text in the formats of the LC_TIME locale in force. The
// caller supplies the moment, so that whoever shows or stores it decides when
// "now" is, and tests need no clock.
//
// In the C locale the time reads "14:35:07" and the date "12/25/08"; in de_DE
// "14:35:07" and "25.12.2008". A locale that defines no such format falls back
// to hours:minutes:seconds and day/month/year. The text is in the locale's
// character set, which is UTF-8 wherever the program normally runs.

// The time of day in the locale's time format (nl_langinfo(T_FMT)).
std::string TimeText(const std::tm& time);

// The date in the locale's short date format (nl_langinfo(D_FMT)).
std::string DateText(const std::tm& time);

// The broken-down local time of a moment, in the time zone in force (TZ).
std::tm LocalTime(std::chrono::system_clock::time_point moment);

} // namespace tavrel::ui
