/*
 * Table-driven checks of the option rules. Each rule takes a box's text and returns a
 * FieldCorrection. The correction is empty when the text stands, holds only a replacement text for
 * a silent correction, and holds a line, an icon and the replacement text when a message goes with
 * the correction. ExpectRule runs a rule over rows and compares whole corrections. The remaining
 * tests call the step, start-number, size, auto-capture and filter helpers directly.
 */
#include "capture/option_lists.h"
#include "capture/option_rules.h"

#include <gtest/gtest.h>

namespace tavrel::capture {
namespace {

using Icon = FieldCorrection::Icon;

FieldCorrection None() {
    return {};
}
FieldCorrection Text(const char* text) {
    return {0, Icon::None, std::string(text)};
}
// Holds the same replacement text as Text, plus the line and icon of the message that goes with
// it, and all three are compared.
FieldCorrection Message(int line, Icon icon, const char* text) {
    return {line, icon, std::string(text)};
}

struct FieldCase {
    const char* input;
    FieldCorrection expected;
};

// Takes a plain function pointer, so each rule must be a free function of exactly this signature.
// The input is printed with a failure so its row can be found.
void ExpectRule(FieldCorrection (*rule)(std::string_view), std::initializer_list<FieldCase> cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(rule(c.input), c.expected) << "input \"" << c.input << "\"";
    }
}

// While typing, numbers outside 1 to 100 clamp to the nearer bound, so 150 gives 100 and 0.5 gives
// 1. A lone minus or letters bring back 80 with a message, and an empty box is left alone so the
// user can go on typing.
TEST(QualityBox, WhileTypingClampsAndRejectsLetters) {
    ExpectRule(QualityWhileTyping, {
                                       {"80", None()},
                                       {"12.5", None()},
                                       {"150", Text("100")},
                                       {"100.1", Text("100")},
                                       {"0", Text("1")},
                                       {"0.5", Text("1")},
                                       {"-3", Text("1")},
                                       {"8a", Message(83, Icon::Information, "80")},
                                       {"-", Message(83, Icon::Information, "80")},
                                       {"", None()},
                                   });
}

// On leaving, the range is 0 to 100 and any failure restores 80 silently. So 0 stands here,
// although the typing rule would raise it to 1.
TEST(QualityBox, OnLeaveRestoresDefaultForNonNumbersAndOutOfRange) {
    ExpectRule(QualityOnLeave, {
                                   {"", Text("80")},
                                   {"abc", Text("80")},
                                   {"101", Text("80")},
                                   {"-1", Text("80")},
                                   {"0", None()},
                                   {"100", None()},
                                   {"55", None()},
                               });
}

// Nullopt means no step: either the result would leave 1 to 100, or the box holds no number. A
// fraction is kept, so 80.5 steps down to 79.5.
TEST(QualityBox, StepsStayWithinOneToHundred) {
    struct Case {
        const char* text;
        int step;
        std::optional<std::string> expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"80", -1, "79"},
             {"80", +1, "81"},
             {"100", +1, std::nullopt},
             {"1", -1, std::nullopt},
             {"99", +1, "100"},
             {"2", -1, "1"},
             {"80.5", -1, "79.5"},
             {"", +1, std::nullopt},
         }) {
        EXPECT_EQ(QualityStep(c.text, c.step), c.expected) << c.text << " " << c.step;
    }
}

// There is no upper bound, so 250 and 5000 stand. Below 1, both rules reset to 100 instead of
// clamping to 1, so 0.5 and 0.99 give 100.
TEST(PercentBox, AcceptsAnyValueFromOneWithoutUpperBound) {
    ExpectRule(PercentWhileTyping, {
                                       {"250", None()},
                                       {"1", None()},
                                       {"0.5", Text("100")},
                                       {"0", Text("100")},
                                       {"x", Message(83, Icon::Information, "100")},
                                       {"", None()},
                                   });
    ExpectRule(PercentOnLeave, {
                                   {"", Text("100")},
                                   {"0.99", Text("100")},
                                   {"5000", None()},
                               });
}

// The text is rounded half to even into a 16-bit counter: 2.5 gives 2 and 3.5 gives 4. A number in
// range keeps its text, and empty text or letters write 0. For -40000 or 40000, the nearer bound
// is written to both the text and the counter.
TEST(StartNumberBox, SetsCounterHalvesToEven) {
    struct Case {
        const char* text;
        std::optional<std::string> newText;
        std::int16_t counter;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"2.5", std::nullopt, 2},
             {"3.5", std::nullopt, 4},
             {"-3", std::nullopt, -3},
             {"32767", std::nullopt, 32767},
             {"-32768", std::nullopt, -32768},
             {"", "0", 0},
             {"abc", "0", 0},
             {"40000", "32767", 32767},
             {"-40000", "-32768", -32768},
         }) {
        const auto result = StartNumberChanged(c.text);
        EXPECT_EQ(result.newText, c.newText) << c.text;
        EXPECT_EQ(result.counter, c.counter) << c.text;
    }
}

// The bool picks which side of the preset to restore, with true taking the part before the x.
// Zero, empty text or letters restore that side with an error message, 99999 clamps silently to
// 32767, and 800.5 stands. Only a lowercase x splits a preset.
TEST(SizeBoxes, RestoreOnlyTheirOwnSideOfThePreset) {
    EXPECT_EQ(SizeOnLeave("0", "1280x960", true), Message(84, Icon::Error, "1280"));
    EXPECT_EQ(SizeOnLeave("abc", "1280x960", false), Message(84, Icon::Error, "960"));
    EXPECT_EQ(SizeOnLeave("", "640x480", true), Message(84, Icon::Error, "640"));
    EXPECT_EQ(SizeOnLeave("800.5", "1280x960", true), None());
    EXPECT_EQ(SizeOnLeave("99999", "1280x960", false), Text("32767"));
    EXPECT_EQ(SplitPreset("1280x960"), (std::pair<std::string, std::string>{"1280", "960"}));
    EXPECT_EQ(SplitPreset("1280X960"), std::nullopt);
}

// The typed text is kept as typed while it fits 16 bits, leading zero and sign included. Above
// 32767 it clamps, but letters, empty text and -40000 take the given preset value instead.
TEST(SizeBoxes, StoreOnlyWhatTheConfigurationReaderTakesBack) {
    struct Case {
        const char* text;
        const char* stored;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"800", "800"},
             {"0800", "0800"},
             {"-5", "-5"},
             {"32767", "32767"},
             {"32768", "32767"},
             {"40000", "32767"},
             {"", "1280"},
             {"12a", "1280"},
             {"-40000", "1280"},
         }) {
        EXPECT_EQ(SizeTextForFile(c.text, "1280"), c.stored) << c.text;
    }
}

// A first start's size keeps the width and takes the primary monitor's shape.
TEST(SizeBoxes, FirstStartHeightFollowsThePrimaryMonitor) {
    struct Case {
        int width;
        int monitorWidth;
        int monitorHeight;
        const char* height;
    };
    for (const Case& c : std::initializer_list<Case>{
             {1024, 1920, 1080, "576"},  // 16:9
             {1024, 1366, 768, "576"},   // nearly 16:9: 575.7
             {1024, 1280, 800, "640"},   // 16:10
             {1024, 1024, 768, "768"},   // 4:3, the preset
             {1024, 1280, 1024, "819"},  // 5:4: 819.2
             {1024, 3440, 1440, "429"},  // 21:9: 428.7
             {1024, 1080, 1920, "1820"}, // turned on its side
             {1024, 1, 60000, "32767"},  // no more than the box takes
             {1024, 60000, 1, "1"},      // never nothing
             {1024, 0, 0, "768"},        // monitor unknown: the preset
             {0, 1920, 1080, "768"},
         }) {
        // Height is width times monitor height over monitor width, rounded to nearest: 1024 * 1080
        // / 1920 = 576, and 1024 * 1024 / 1280 = 819.2, which gives 819. The result stays within 1
        // to 32767, and a zero width or an unknown monitor gives 768.
        EXPECT_EQ(FirstStartHeight(c.width, c.monitorWidth, c.monitorHeight), c.height)
            << c.width << " on " << c.monitorWidth << "x" << c.monitorHeight;
    }
}

// Zero, empty text and fractions pass. A lone minus, letters or a negative number bring back 5
// with an error icon, not the information icon the quality and percent boxes use.
TEST(AutoSeconds, RejectsNegativeAndLettersButAcceptsZeroAndEmpty) {
    ExpectRule(AutoSecondsChanged, {
                                       {"", None()},
                                       {"0", None()},
                                       {"1.5", None()},
                                       {"-", Message(83, Icon::Error, "5")},
                                       {"a", Message(83, Icon::Error, "5")},
                                       {"-1", Message(83, Icon::Error, "5")},
                                   });
}

// The period is seconds times 1000, rounded, so 0.0004 gives 0.4 ms and therefore 0. The limit is
// 65535 ms, so 65.536 gives nullopt, as an empty box does.
TEST(AutoSeconds, PeriodIsRoundedMillisecondsWithinTheTimerRange) {
    struct Case {
        const char* text;
        std::optional<int> ms;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"1.5", 1500},
             {"0.0004", 0},
             {"0", 0},
             {"65.535", 65535},
             {"65.536", std::nullopt},
             {"", std::nullopt},
             {"5", 5000},
         }) {
        EXPECT_EQ(AutoCapturePeriodMs(c.text), c.ms) << c.text;
    }
}

// Names match case-sensitively, and a trailing " +" names the high-quality mode. The last two
// checks pin the enum's numeric values, so reordering the enum fails here.
TEST(FilterList, NamesTheFiveModesAndNothingElse) {
    EXPECT_EQ(InterpolationModeFor("Bilinear"), InterpolationMode::Bilinear);
    EXPECT_EQ(InterpolationModeFor("Bicubic"), InterpolationMode::Bicubic);
    EXPECT_EQ(InterpolationModeFor("Nearest Neighbor"), InterpolationMode::NearestNeighbor);
    EXPECT_EQ(InterpolationModeFor("Bilinear +"), InterpolationMode::HighQualityBilinear);
    EXPECT_EQ(InterpolationModeFor("Bicubic +"), InterpolationMode::HighQualityBicubic);
    EXPECT_EQ(InterpolationModeFor("bilinear"), std::nullopt);
    EXPECT_EQ(static_cast<int>(InterpolationMode::HighQualityBilinear), 6);
    EXPECT_EQ(static_cast<int>(InterpolationMode::NearestNeighbor), 5);
}

} // namespace
} // namespace tavrel::capture
