/*
 * Checks that parseNumber and parseDecimal give a value only when the whole text, blanks aside, is
 * one number, and give nothing for anything more, anything less or anything out of range.
 */
#include <gtest/gtest.h>

#include <optional>

#include "runtime/text/text.h"

namespace {

using rt::NumberBase;

// One whole-number case: a nullopt in read means parseNumber must refuse the text in that base.
struct NumberCase {
    const char* text;
    NumberBase base;
    std::optional<long long> read;
};

// D reads decimal only. H also takes a 0x or 0X prefix after any sign, so "-0x10" reads -16, while
// "0x-1" and a bare "1F" are refused.
constexpr auto D = NumberBase::Decimal;
constexpr auto H = NumberBase::DecimalOrHex;

TEST(Numbers, WholeNumbersReadOnlyWhenTheWholeTextIsOne) {
    // Each end of long long reads, and one past either end is refused. Tabs count as surrounding
    // blanks, but a trailing newline and a no-break space do not.
    const NumberCase cases[] = {
        // plain, signed, blanks around (as typed values and setup files have them)
        {"0", D, 0}, {"42", D, 42}, {"+42", D, 42}, {"-42", D, -42}, {"  7", D, 7}, {"7  ", D, 7},
        {"\t-3 \t", D, -3}, {"007", D, 7}, {"-0", D, 0},
        // nothing there
        {"", D, std::nullopt}, {"   ", D, std::nullopt}, {"+", D, std::nullopt}, {"-", D, std::nullopt},
        {" - ", D, std::nullopt},
        // anything more than the number
        {"12abc", D, std::nullopt}, {"abc12", D, std::nullopt}, {"1 2", D, std::nullopt},
        {"- 5", D, std::nullopt}, {"+-5", D, std::nullopt}, {"--5", D, std::nullopt}, {"5-", D, std::nullopt},
        {"1.5", D, std::nullopt}, {"1e3", D, std::nullopt}, {"12\n", D, std::nullopt},
        {"\xC2\xA0" "5", D, std::nullopt}, {"５", D, std::nullopt},
        // the ends of long long, and past them
        {"9223372036854775807", D, 9223372036854775807LL},
        {"-9223372036854775808", D, -9223372036854775807LL - 1},
        {"9223372036854775808", D, std::nullopt}, {"-9223372036854775809", D, std::nullopt},
        {"99999999999999999999999", D, std::nullopt},
        // hexadecimal only where asked for; a leading 0 is decimal either way
        {"0x1F", D, std::nullopt}, {"0x1F", H, 31}, {"0X1f", H, 31}, {"-0x10", H, -16}, {"0x", H, std::nullopt},
        {"0x-1", H, std::nullopt}, {"0x+1", H, std::nullopt}, {"0xG", H, std::nullopt}, {"010", H, 10},
        {"x10", H, std::nullopt}, {"0x7FFFFFFFFFFFFFFF", H, 9223372036854775807LL},
        {"0x8000000000000000", H, std::nullopt}, {"1F", H, std::nullopt},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(rt::parseNumber(c.text, c.base), c.read) << '"' << c.text << '"';
}

// "3." and "+.5" read, but a lone point, an exponent, a comma, inf, nan and a hexadecimal fraction
// are all refused.
TEST(Numbers, DecimalFractionsReadOnlyWhenTheWholeTextIsOne) {
    const struct {
        const char* text;
        std::optional<double> read;
    } cases[] = {
        {"1.5", 1.5}, {" -0.25 ", -0.25}, {"+.5", 0.5}, {"3", 3.0}, {"3.", 3.0}, {"0.05", 0.05},
        {"", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"1.2.3", std::nullopt},
        {"1e3", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"1,5", std::nullopt},
        {"2x", std::nullopt}, {"--1", std::nullopt}, {"0x1p3", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::parseDecimal(c.text), c.read) << '"' << c.text << '"';
}

}  // namespace
