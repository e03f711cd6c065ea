/*
 * Reads style sheet text into rules and collects errors instead of stopping at the first. Parse
 * blanks out comments, then walks the text rule by rule: it checks the braces, parses the
 * selectors, replaces variables and hands each declaration to ParseDeclaration. ParseInline is the
 * short form for one element's declarations, without selectors or variables. In Parse, the
 * position and the line counter must move together, or later errors name the wrong line.
 */
#include "engine/ui/StyleSheet.h"

#include "engine/core/Text.h"
#include "engine/ui/internal/StyleSheetParsing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <map>
#include <sstream>
#include <unordered_map>

namespace Engine::Ui {

namespace {

using Internal::ParseSelector;

// Replaces each "var(--name)" or "var(--name, fallback)" with its text. Without a --gap, "1px
// var(--gap, 4px)" becomes "1px 4px". The flag is only ever cleared here, so the caller sets it to
// true first, and must not use the result when it comes back false.
std::string SubstituteVariables(const std::string& value, const std::map<std::string, std::string>& variables,
                                bool& ok) {
    std::string result = value;
    std::size_t position = 0;
    while ((position = result.find("var(", position)) != std::string::npos) {
        const std::size_t close = result.find(')', position);
        if (close == std::string::npos) {
            ok = false;
            return result;
        }
        std::string inner(Text::Trim(std::string_view(result).substr(position + 4, close - position - 4)));
        std::string fallback;
        // Splits at the first comma, so a fallback may contain commas itself.
        if (const std::size_t comma = inner.find(','); comma != std::string::npos) {
            fallback = Text::Trim(std::string_view(inner).substr(comma + 1));
            inner = std::string(Text::Trim(std::string_view(inner).substr(0, comma)));
        }
        const auto found = variables.find(inner);
        std::string replacement;
        if (found != variables.end()) {
            replacement = found->second;
        } else if (!fallback.empty()) {
            replacement = fallback;
        } else {
            ok = false;
            return result;
        }
        result.replace(position, close - position + 1, replacement);
        // Steps over the inserted text, which is not expanded again. A variable that mentions
        // itself therefore cannot loop for ever.
        position += replacement.size();
    }
    return result;
}

}  // namespace

// Writes on top of what the values already hold and appends to the errors. A bad declaration is
// skipped and the ones after it still apply.
void StyleSheet::ParseInline(const std::string& text, StyleValues& values, std::vector<std::string>& errors,
                             const std::filesystem::path& baseFolder) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string declaration(Text::Trim(std::string_view(text).substr(start, end - start)));
        // Moved on before the checks, so each "continue" below already points at the next
        // declaration.
        start = end + 1;
        if (declaration.empty()) {
            continue;
        }
        // Only the first colon separates, so a value may contain more of them.
        const std::size_t colon = declaration.find(':');
        if (colon == std::string::npos) {
            errors.push_back("declaration without ':' in \"" + declaration + "\"");
            continue;
        }
        std::string error;
        if (!ParseDeclaration(declaration.substr(0, colon), declaration.substr(colon + 1), values, error,
                              baseFolder)) {
            errors.push_back(error);
        }
    }
}

// The result holds a sheet even when there are errors, with the rules that could be read.
StyleSheet::ParseResult StyleSheet::Parse(const std::string& rawText, const std::string& source,
                                          const std::filesystem::path& baseFolder) {
    ParseResult result;
    result.sheet = std::make_shared<StyleSheet>();
    result.sheet->sourceName = source;
    auto error = [&](int line, const std::string& what) {
        result.errors.push_back(source + ":" + std::to_string(line) + ": " + what);
    };

    // Comments become spaces (newlines kept, so line numbers stay right).
    std::string text = rawText;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            // An unterminated comment swallows the rest of the text, after its error is recorded.
            const std::size_t stop = end == std::string::npos ? text.size() : end + 2;
            if (end == std::string::npos) {
                // Counted from the start of the text, because the running line counter does not
                // exist yet.
                error(static_cast<int>(
                          std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(i), '\n')) +
                          1,
                      "unterminated comment");
            }
            for (std::size_t k = i; k < stop; ++k) {
                if (text[k] != '\n') {
                    text[k] = ' ';
                }
            }
            // The loop's own increment then lands on the first character after the comment.
            i = stop - 1;
        }
    }

    // One set for the whole sheet, filled in reading order, whatever rule a variable stands in. It
    // must be defined before its use, and a later redefinition affects only the declarations after
    // it.
    std::map<std::string, std::string> variables;
    std::size_t position = 0;
    int line = 1;
    auto advanceLines = [&](std::size_t from, std::size_t to) {
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                            text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    };
    while (position < text.size()) {
        const std::size_t open = text.find('{', position);
        if (open == std::string::npos) {
            // Blank space after the last rule is fine, anything else is an error.
            if (!Text::Trim(std::string_view(text).substr(position)).empty()) {
                advanceLines(position, position + (text.size() - position) -
                                           Text::Trim(std::string_view(text).substr(position)).size());
                error(line, "text outside any rule");
            }
            break;
        }
        const std::size_t close = text.find('}', open);
        const std::size_t stray = text.find('}', position);
        // When no '}' is left, find returns the largest value, so the comparison is false. Only
        // the stray brace is skipped, and the rule after it is still read.
        if (stray < open) {
            advanceLines(position, stray);
            error(line, "unexpected '}'");
            position = stray + 1;
            continue;
        }
        const std::string selectorText = text.substr(position, open - position);
        // The line of the selector's first character.
        int ruleLine = line;
        for (std::size_t k = position; k < open && std::isspace(static_cast<unsigned char>(text[k])) != 0;
             ++k) {
            if (text[k] == '\n') {
                ++ruleLine;
            }
        }
        // Parsing ends here since the extent of the rule is unknown. The rules read before it are
        // kept.
        if (close == std::string::npos) {
            error(ruleLine, "rule without a closing '}'");
            break;
        }
        const std::size_t nestedOpen = text.find('{', open + 1);
        // Another '{' before the '}' means nesting or a forgotten brace. The text up to the first
        // '}' is dropped, so the outer '}' of a nested block gets an error of its own.
        if (nestedOpen < close) {
            advanceLines(position, nestedOpen);
            error(line, "'{' inside a rule");
            advanceLines(nestedOpen, close + 1);
            position = close + 1;
            continue;
        }

        StyleRule rule;
        rule.line = ruleLine;
        // One malformed selector drops the whole rule, but its declarations are still read, so
        // their errors are reported and their variables defined.
        bool selectorsOk = true;
        std::stringstream selectors(selectorText);
        std::string one;
        while (std::getline(selectors, one, ',')) {
            ComplexSelector selector;
            const std::string trimmed(Text::Trim(one));
            if (trimmed.empty() || !ParseSelector(trimmed, selector)) {
                error(ruleLine, "malformed selector \"" + trimmed + "\"");
                selectorsOk = false;
                break;
            }
            rule.selectors.push_back(std::move(selector));
        }

        // Declarations, each with its own line.
        int declarationLine =
            line + static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(position),
                                               text.begin() + static_cast<std::ptrdiff_t>(open), '\n'));
        std::size_t cursor = open + 1;
        while (cursor < close) {
            std::size_t end = text.find(';', cursor);
            // The last declaration may leave out its ';'. The limit also keeps the search from
            // running into the next rule.
            if (end == std::string::npos || end > close) {
                end = close;
            }
            const std::string declaration = text.substr(cursor, end - cursor);
            // Skips the newlines before the first visible character, so an error names the line
            // where the declaration starts.
            int thisLine = declarationLine;
            for (const char c : declaration) {
                if (c == '\n') {
                    ++thisLine;
                } else if (std::isspace(static_cast<unsigned char>(c)) == 0) {
                    break;
                }
            }
            const std::string trimmed(Text::Trim(declaration));
            if (!trimmed.empty()) {
                const std::size_t colon = trimmed.find(':');
                if (colon == std::string::npos) {
                    error(thisLine, "declaration without ':' in \"" + trimmed + "\"");
                } else {
                    const std::string property(Text::Trim(std::string_view(trimmed).substr(0, colon)));
                    std::string value(Text::Trim(std::string_view(trimmed).substr(colon + 1)));
                    if (property.starts_with("--")) {
                        // Stored as written and with its case kept, so "--Gap" and "--gap" are two
                        // variables.
                        variables[property] = value;
                    } else {
                        bool ok = true;
                        value = SubstituteVariables(value, variables, ok);
                        std::string what;
                        if (!ok) {
                            error(thisLine, "unknown variable in \"" + trimmed + "\"");
                        } else if (!ParseDeclaration(property, value, rule.values, what, baseFolder)) {
                            error(thisLine, what);
                        }
                    }
                }
            }
            declarationLine += static_cast<int>(std::count(declaration.begin(), declaration.end(), '\n'));
            cursor = end + 1;
        }
        // A rule such as ":root { --gap: 4px; }" sets no values. It has done its work by filling
        // the variables and is not stored.
        if (selectorsOk && !rule.values.Empty()) {
            result.sheet->rules.push_back(std::move(rule));
        }
        advanceLines(position, close + 1);
        position = close + 1;
    }
    return result;
}

}  // namespace Engine::Ui
