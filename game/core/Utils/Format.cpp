/*
 * Turns numbers, texts and composite format strings into display text. FormatWith copies literal
 * text and hands the specification of each placeholder to the matching FormatArg, whose AppendTo
 * picks the integer or floating path by its kind. Both paths try the specification as a letter
 * with an optional precision, then as a custom digit pattern, and otherwise fall back to the plain
 * form. Fixed and custom output of floating values share one rounding routine that works on
 * decimal strings, while the general form starts from the shortest digits that round-trip. Nothing
 * is kept between calls.
 */
#include "game/core/Utils/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace Utils {
namespace {

// Integer places the general form writes before it switches to an exponent, unless the value has
// more significant digits than this. As a double, 1e14 is written in full and 1e15 becomes
// "1E+15"; as a float, the switch falls between 1e6 and 1e7.
constexpr int DOUBLE_PRECISION = 15;
constexpr int FLOAT_PRECISION = 7;

// Decimal digits of a finite value with the position of the decimal point: value = 0.d1d2... x 10^scale.
struct Digits {
    // Taken from the sign character, so it is also set for negative zero.
    bool negative = false;
    std::string digits;  // no leading zeros; "0" for zero
    // May point outside the digits: 12.5 is "125" with scale 2, 1500 is "15" with scale 4, and
    // 0.05 is "5" with scale -1.
    int scale = 0;
};

// The shortest digits that read back as the same float or double.
Digits ShortestDigits(double value, bool isFloat) {
    std::array<char, 64> buffer{};
    // The cast back to float matters: a float 0.1 widened to double is about 0.10000000149, and
    // the float overload is what reduces it to the single digit 1. Scientific notation puts one
    // digit before the point whatever the magnitude, so one parser serves all finite values.
    const auto result = isFloat ? std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                                static_cast<float>(value), std::chars_format::scientific)
                                : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                std::chars_format::scientific);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    Digits out;
    std::size_t position = 0;
    if (text[position] == '-') {
        out.negative = true;
        ++position;
    }
    const std::size_t exponentAt = text.find('e');
    for (std::size_t i = position; i < exponentAt; ++i) {
        if (text[i] != '.') {
            out.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so the plus in "1.5e+03" has to be stepped
    // over.
    std::from_chars(text.data() + exponentAt + 1 + (text[exponentAt + 1] == '+' ? 1 : 0),
                    text.data() + text.size(), exponent);
    while (out.digits.size() > 1 && out.digits.back() == '0') {
        out.digits.pop_back();
    }
    // The parsed exponent places the point after the first digit and Digits places it before,
    // hence the added one: "1.5e+03" gives scale 4.
    out.scale = out.digits == "0" ? 0 : exponent + 1;
    return out;
}

// Exact digits of a finite value rounded half away from zero to `decimals` places after the point.
// Returns the integer and fraction digit strings.
void FixedDigits(double value, int decimals, bool& negative, std::string& integerPart,
                 std::string& fraction) {
    negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    // A generous tail of exact digits decides the rounding of the last kept one.
    std::string text(400, '\0');
    const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                      std::chars_format::fixed, decimals + 25);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    const std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string tail = point == std::string::npos ? std::string() : text.substr(point + 1);
    std::string kept = whole + tail.substr(0, static_cast<std::size_t>(decimals));
    // The first dropped digit decides alone, and it comes from the stored binary value. With two
    // decimals, 0.125 is exact and becomes 0.13, while 1.005 is stored slightly below itself and
    // becomes 1.00.
    const bool roundUp = tail.size() > static_cast<std::size_t>(decimals) && tail[decimals] >= '5';
    if (roundUp) {
        int i = static_cast<int>(kept.size()) - 1;
        // Carries through trailing nines. For 9.996 at two decimals, "999" turns into "000" and
        // gains a leading 1, and "1000" is then split into "10" and "00".
        while (i >= 0 && kept[i] == '9') {
            kept[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++kept[i];
        } else {
            kept.insert(kept.begin(), '1');
        }
    }
    // The fraction has a fixed length, so the split is counted from the end; this keeps it right
    // when the carry has added a digit in front.
    const std::size_t integerDigits = kept.size() - static_cast<std::size_t>(decimals);
    integerPart = kept.substr(0, integerDigits);
    fraction = kept.substr(integerDigits);
    const std::size_t firstNonZero = integerPart.find_first_not_of('0');
    integerPart = firstNonZero == std::string::npos ? "0" : integerPart.substr(firstNonZero);
    if (integerPart == "0" && fraction.find_first_not_of('0') == std::string::npos) {
        negative = false;  // a value that rounds to zero is written without a sign
    }
}

// Expects bare digits without a sign. A comma goes wherever the number of digits still to come is
// a multiple of three, so "1234567" becomes "1,234,567"; the test on i keeps "123" from starting
// with a comma.
std::string Grouped(const std::string& integerPart) {
    std::string out;
    const std::size_t length = integerPart.size();
    for (std::size_t i = 0; i < length; ++i) {
        if (i > 0 && (length - i) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(integerPart[i]);
    }
    return out;
}

// Characters of UTF-8 text, for alignment: continuation bytes are not counted.
std::size_t CharacterCount(std::string_view text) {
    // A continuation byte has 10 as its top two bits. The infinity sign takes three bytes in UTF-8
    // and so counts as one character.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string SpecialValue(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-\u221E" : "\u221E";
}

// The general form: fixed notation unless the exponent is large or very small, then "1.5E-05".
std::string GeneralText(double value, bool isFloat) {
    if (!std::isfinite(value)) {
        return SpecialValue(value);
    }
    const Digits number = ShortestDigits(value, isFloat);
    const int digitCount = static_cast<int>(number.digits.size());
    const int maxDigits = std::max(digitCount, isFloat ? FLOAT_PRECISION : DOUBLE_PRECISION);
    std::string out = number.negative ? "-" : "";
    // Negative zero keeps its sign here and gives "-0", unlike the fixed form, which drops it.
    if (number.digits == "0") {
        return out + "0";
    }
    // A scale of -3 is the smallest still written in fixed notation: 0.0001 has it and stays
    // "0.0001", while 0.00001 has scale -4 and becomes "1E-05".
    if (number.scale > maxDigits || number.scale < -3) {
        out += number.digits[0];
        if (digitCount > 1) {
            out += '.';
            out += number.digits.substr(1);
        }
        const int exponent = number.scale - 1;
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
        return out;
    }
    if (number.scale <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-number.scale), '0');
        out += number.digits;
        return out;
    }
    // The digits end before the point, so zeros fill the gap: "15" with scale 4 becomes "1500".
    if (number.scale >= digitCount) {
        out += number.digits;
        out.append(static_cast<std::size_t>(number.scale - digitCount), '0');
        return out;
    }
    out += number.digits.substr(0, static_cast<std::size_t>(number.scale));
    out += '.';
    out += number.digits.substr(static_cast<std::size_t>(number.scale));
    return out;
}

std::string FixedText(double value, int decimals, bool grouped) {
    if (!std::isfinite(value)) {
        return SpecialValue(value);
    }
    bool negative = false;
    std::string integerPart;
    std::string fraction;
    FixedDigits(value, decimals, negative, integerPart, fraction);
    std::string out = negative ? "-" : "";
    out += grouped ? Grouped(integerPart) : integerPart;
    if (decimals > 0) {
        out += '.';
        out += fraction;
    }
    return out;
}

// A custom numeric pattern of the simple kind: literal text around "#,##0.0#".
std::optional<std::string> CustomText(double value, std::string_view pattern) {
    // Splits the pattern into a prefix, a body running from the first to the last digit
    // placeholder, and a suffix. An empty result tells the caller to use its plain form, which is
    // also how NaN and infinity get past this function.
    const std::size_t first = pattern.find_first_of("0#");
    if (first == std::string_view::npos || !std::isfinite(value)) {
        return std::nullopt;
    }
    std::size_t last = pattern.find_last_of("0#");
    std::string_view body = pattern.substr(first, last - first + 1);
    if (body.find_first_not_of("0#,.") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t point = body.find('.');
    const std::string_view integerPattern = body.substr(0, point);
    const std::string_view fractionPattern = point == std::string_view::npos ? "" : body.substr(point + 1);
    const int minimumIntegerDigits =
        static_cast<int>(std::count(integerPattern.begin(), integerPattern.end(), '0'));
    const bool grouped = integerPattern.find(',') != std::string_view::npos;
    // Leading zeros of the fraction pattern are required places and the rest are optional. For
    // "0.0#" the minimum is 1 and the maximum 2, so 1.5 gives "1.5" and 1.25 gives "1.25".
    const int minimumDecimals =
        static_cast<int>(fractionPattern.find_first_not_of('0') == std::string_view::npos
                             ? fractionPattern.size()
                             : fractionPattern.find_first_not_of('0'));
    const int maximumDecimals =
        static_cast<int>(std::count(fractionPattern.begin(), fractionPattern.end(), '0') +
                         std::count(fractionPattern.begin(), fractionPattern.end(), '#'));
    bool negative = false;
    std::string integerPart;
    std::string fraction;
    FixedDigits(value, maximumDecimals, negative, integerPart, fraction);
    while (static_cast<int>(fraction.size()) > minimumDecimals && fraction.back() == '0') {
        fraction.pop_back();
    }
    // A lone zero is dropped first and restored by the padding below if the pattern asks for it,
    // so 0.5 gives "0.5" with "0.0" but ".5" with "#.#".
    if (integerPart == "0") {
        integerPart.clear();
    }
    // Padding precedes grouping, so that added zeros are grouped too: 12 with "0,000" becomes
    // "0,012".
    if (static_cast<int>(integerPart.size()) < minimumIntegerDigits) {
        integerPart.insert(0, static_cast<std::size_t>(minimumIntegerDigits) - integerPart.size(), '0');
    }
    std::string out(pattern.substr(0, first));
    if (negative) {
        out += '-';
    }
    out += grouped ? Grouped(integerPart) : integerPart;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    // With the pattern "#", zero leaves no digits at all; one is written so that the number does
    // not vanish.
    if (out.empty() || out == "-") {
        out += '0';
    }
    out += pattern.substr(last + 1);
    return out;
}

// "F2" → ('F', 2); "N" → ('N', -1); a custom pattern → ('\0', -1).
bool StandardSpec(std::string_view spec, char& letter, int& precision) {
    // At most a letter and two precision digits. Patterns such as "0.#" fail on their first
    // character and are left to CustomText.
    if (spec.empty() || spec.size() > 3 || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
        return false;
    }
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    precision = -1;
    if (spec.size() > 1) {
        const auto result = std::from_chars(spec.data() + 1, spec.data() + spec.size(), precision);
        // The digits must run to the end of the specification, so "F2x" is not taken for "F2".
        if (result.ec != std::errc() || result.ptr != spec.data() + spec.size()) {
            return false;
        }
    }
    return true;
}

// Sign and magnitude come separately so that the full signed and unsigned 64-bit ranges share one
// path. lowerHex is passed in because StandardSpec folds the letter to upper case.
std::string IntegerText(bool negative, std::uint64_t magnitude, std::string_view spec, bool lowerHex) {
    std::string digits = std::to_string(magnitude);
    char letter = '\0';
    int precision = -1;
    if (spec.empty() || !StandardSpec(spec, letter, precision)) {
        if (!spec.empty()) {
            const double value = negative ? -static_cast<double>(magnitude) : static_cast<double>(magnitude);
            if (auto custom = CustomText(value, spec)) {
                return *custom;
            }
        }
        return (negative ? "-" : "") + digits;
    }
    switch (letter) {
        case 'D':
            // The precision counts digits and not the sign: -42 with "D5" is "-00042".
            if (precision > static_cast<int>(digits.size())) {
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            }
            return (negative ? "-" : "") + digits;
        case 'N':
        case 'F': {
            // An integer has no fraction, so the decimals are plain zeros: 1234 with "N" is
            // "1,234.00".
            const int decimals = precision < 0 ? 2 : precision;
            std::string out = negative ? "-" : "";
            out += letter == 'N' ? Grouped(digits) : digits;
            if (decimals > 0) {
                out += '.';
                out.append(static_cast<std::size_t>(decimals), '0');
            }
            return out;
        }
        case 'X': {
            const std::uint64_t bits =
                negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(magnitude)) : magnitude;
            std::array<char, 32> buffer{};
            const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bits, 16);
            std::string hex(buffer.data(), result.ptr);
            if (!lowerHex) {
                std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return std::toupper(c); });
            }
            // Pads to a minimum width and never cuts: 255 with "X4" is "00FF", with "X1" it is
            // "FF".
            if (precision > static_cast<int>(hex.size())) {
                hex.insert(0, static_cast<std::size_t>(precision) - hex.size(), '0');
            }
            return hex;
        }
        default:
            return (negative ? "-" : "") + digits;
    }
}

// isFloat affects the general form alone; the fixed and custom forms round the value as a double.
// Letters other than F and N end in the general form.
std::string FloatingText(double value, bool isFloat, std::string_view spec) {
    char letter = '\0';
    int precision = -1;
    if (spec.empty() || !StandardSpec(spec, letter, precision)) {
        if (!spec.empty()) {
            if (auto custom = CustomText(value, spec)) {
                return *custom;
            }
        }
        return GeneralText(value, isFloat);
    }
    switch (letter) {
        case 'F':
            return FixedText(value, precision < 0 ? 2 : precision, false);
        case 'N':
            return FixedText(value, precision < 0 ? 2 : precision, true);
        default:
            return GeneralText(value, isFloat);
    }
}

}  // namespace

// A char argument views its own charValue. Copying that view unchanged would leave the new object
// pointing into the old one, so the view is rebuilt on this object's charValue, which is declared
// before text and therefore already set.
FormatArg::FormatArg(const FormatArg& other)
    : kind(other.kind),
      boolValue(other.boolValue),
      charValue(other.charValue),
      signedValue(other.signedValue),
      unsignedValue(other.unsignedValue),
      doubleValue(other.doubleValue),
      text(other.text.data() == &other.charValue ? std::string_view(&charValue, 1) : other.text) {}

// Bool and text values ignore formatSpec; placeholder alignment is applied later by FormatWith.
void FormatArg::AppendTo(std::string& out, std::string_view formatSpec) const {
    switch (kind) {
        case Kind::Bool:
            out += boolValue ? "True" : "False";
            return;
        case Kind::Signed: {
            const bool negative = signedValue < 0;
            // Negating in unsigned arithmetic wraps instead of overflowing, so even the lowest
            // 64-bit value gets its correct magnitude.
            const std::uint64_t magnitude =
                negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(signedValue)
                         : static_cast<std::uint64_t>(signedValue);
            out += IntegerText(negative, magnitude, formatSpec, !formatSpec.empty() && formatSpec[0] == 'x');
            return;
        }
        case Kind::Unsigned:
            out += IntegerText(false, unsignedValue, formatSpec, !formatSpec.empty() && formatSpec[0] == 'x');
            return;
        case Kind::Float:
            out += FloatingText(doubleValue, true, formatSpec);
            return;
        case Kind::Double:
            out += FloatingText(doubleValue, false, formatSpec);
            return;
        case Kind::Text:
            out += text;
            return;
    }
}

std::string FormatWith(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            out += '}';
            // A doubled closing brace and a stray single one both write one brace.
            i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A placeholder: {index[,alignment][:format]}
        const std::size_t close = format.find('}', i + 1);
        // Without a closing brace the rest of the format is copied as it stands and the scan ends.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view inside = format.substr(i + 1, close - i - 1);
        const std::size_t colon = inside.find(':');
        const std::string_view head = inside.substr(0, colon);
        const std::string_view spec =
            colon == std::string_view::npos ? std::string_view() : inside.substr(colon + 1);
        // The comma is sought before the colon only, so the one in "{0:#,##0}" belongs to the
        // pattern and is not read as an alignment.
        const std::size_t comma = head.find(',');
        const std::string_view indexText = head.substr(0, comma);
        std::size_t index = 0;
        const auto parsedIndex =
            std::from_chars(indexText.data(), indexText.data() + indexText.size(), index);
        int alignment = 0;
        // The whole index text must be a number; "{name}" and "{ 0}" fail here and are copied
        // literally.
        bool wellFormed = !indexText.empty() && parsedIndex.ec == std::errc() &&
                          parsedIndex.ptr == indexText.data() + indexText.size();
        if (wellFormed && comma != std::string_view::npos) {
            std::string_view alignmentText = head.substr(comma + 1);
            while (!alignmentText.empty() && alignmentText.front() == ' ') {
                alignmentText.remove_prefix(1);
            }
            const auto parsedAlignment =
                std::from_chars(alignmentText.data(), alignmentText.data() + alignmentText.size(), alignment);
            wellFormed = !alignmentText.empty() && parsedAlignment.ec == std::errc() &&
                         parsedAlignment.ptr == alignmentText.data() + alignmentText.size();
        }
        if (!wellFormed || index >= args.size()) {
            out.append(format.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        std::string value;
        args[index].AppendTo(value, spec);
        // The sign of the alignment picks the side and its size the width: "42" gets three spaces
        // in front with 5 and three behind with -5. A longer value is written uncut.
        const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
        const std::size_t length = CharacterCount(value);
        if (length < width && alignment > 0) {
            out.append(width - length, ' ');
        }
        out += value;
        if (length < width && alignment < 0) {
            out.append(width - length, ' ');
        }
        i = close + 1;
    }
    return out;
}

// Since the fixed form drops the sign of a rounded zero, a coordinate of -0.001 reads "0.00".
std::string PositionText(Engine::Vector3 position) {
    return Format("({0:F2}, {1:F2}, {2:F2})", position.x, position.y, position.z);
}

}  // namespace Utils
