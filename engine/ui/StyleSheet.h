#pragma once
#include "engine/ui/StyleTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Ui {

class VisualElement;

// One step of a selector: a type ("Button", or any with "*"), a name ("#title"), classes (".hidden")
// and pseudo-states (":hover"), all of which an element must have.
struct SimpleSelector {
    std::string type;  // empty: any type
    std::string name;  // empty: any name
    std::vector<std::string> classes;
    std::uint32_t pseudoStates = 0;
};

enum class Combinator { Descendant, Child };

// Simple selectors joined by combinators, e.g. ".panel > Button:hover". parts[i] relates to
// parts[i + 1] by combinators[i]; the last part is the element the rule styles.
struct ComplexSelector {
    std::vector<SimpleSelector> parts;
    std::vector<Combinator> combinators;
    // ids * 10000 + classes and pseudo-states * 100 + types
    int specificity = 0;

    bool Matches(const VisualElement& element) const;
};

struct StyleRule {
    std::vector<ComplexSelector> selectors;
    StyleValues values;
    int line = 0;
};

// A style sheet in the USS-like language: rules of selectors and declarations, "/* */" comments,
// custom properties ("--accent: #f80;" read with "var(--accent)", from declarations earlier in the
// same sheet). Values: lengths in px or %, auto, numbers, colours (#rgb, #rgba, #rrggbb, #rrggbbaa,
// rgb(), rgba(), names), keywords, url("file") relative to the sheet's folder and resource("UI/...").
class StyleSheet final {
public:
    struct ParseResult {
        std::shared_ptr<StyleSheet> sheet;  // also when there were errors: the rules that parsed
        std::vector<std::string> errors;    // "<source>:<line>: <what>"
    };

    // sourceName names the sheet in errors; baseFolder is where url() paths start.
    static ParseResult Parse(const std::string& text, const std::string& sourceName,
                             const std::filesystem::path& baseFolder = {});

    const std::vector<StyleRule>& Rules() const { return rules; }
    const std::string& SourceName() const { return sourceName; }

    // Parses one declaration's value into values (for inline "style" attributes). False with a reason
    // in error when the property is unknown or the value malformed.
    static bool ParseDeclaration(const std::string& property, const std::string& value, StyleValues& values,
                                 std::string& error, const std::filesystem::path& baseFolder = {});
    // Parses "a: b; c: d" into values; errors are appended.
    static void ParseInline(const std::string& text, StyleValues& values, std::vector<std::string>& errors,
                            const std::filesystem::path& baseFolder = {});
    static bool ParseColor(const std::string& text, Color& color);

private:
    std::vector<StyleRule> rules;
    std::string sourceName;
};

}  // namespace Engine::Ui
