/*
 * Checks that TimeText and DateText format one fixed moment according to the LC_TIME locale,
 * switched for each case by ScopedLocale. The locales differ in 24-hour versus AM/PM time and in
 * two- versus four-digit years. Missing locales skip their case.
 */
#include "ui/time_text.h"

#include "tests/ui/scoped_locale.h"

#include <ostream>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

struct LocaleCase {
    const char* locale;
    const char* time;
    const char* date;
};

std::ostream& operator<<(std::ostream& out, const LocaleCase& c) {
    return out << c.locale;
}

// 25 December 2008, 14:35:07, a Thursday.
std::tm ChristmasAfternoon() {
    // Nothing normalises this struct, so every field a format may read is set by hand. tm_year
    // counts from 1900 (108 is 2008) and tm_mon from 0 (11 is December). tm_yday is 359 because 25
    // December is day 360 of leap year 2008, counted from 0.
    std::tm time{};
    time.tm_year = 108;
    time.tm_mon = 11;
    time.tm_mday = 25;
    time.tm_hour = 14;
    time.tm_min = 35;
    time.tm_sec = 7;
    time.tm_wday = 4;
    time.tm_yday = 359;
    return time;
}

class TimeTextTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(TimeTextTest, UsesTheLocalesFormats) {
    // Only LC_TIME is switched, and it is restored when the test ends.
    const test::ScopedLocale locale(LC_TIME, GetParam().locale);
    if (!locale.available()) {
        GTEST_SKIP() << "locale " << GetParam().locale << " is not installed";
    }
    EXPECT_EQ(TimeText(ChristmasAfternoon()), GetParam().time);
    EXPECT_EQ(DateText(ChristmasAfternoon()), GetParam().date);
}

INSTANTIATE_TEST_SUITE_P(Locales, TimeTextTest,
                         testing::Values(LocaleCase{"C", "14:35:07", "12/25/08"},
                                         LocaleCase{"C.UTF-8", "14:35:07", "12/25/08"},
                                         LocaleCase{"de_DE.UTF-8", "14:35:07", "25.12.2008"},
                                         LocaleCase{"en_GB.UTF-8", "14:35:07", "25/12/08"},
                                         LocaleCase{"en_US.UTF-8", "02:35:07 PM", "12/25/2008"}));

} // namespace
} // namespace tavrel::ui
