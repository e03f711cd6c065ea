/*
 * Parses selector text into a chain of simple selectors and tests elements against that chain.
 * ParseSelector reads left to right, storing the parts, the combinators between them and a
 * specificity. Matches goes the other way: it starts at the last part, which must fit the element
 * itself, and climbs through the parents for the rest. Both halves rely on there being exactly one
 * combinator fewer than parts.
 */
#include "engine/ui/StyleSheet.h"

#include "engine/core/Text.h"
#include "engine/ui/VisualElement.h"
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

namespace Internal {

// Parses the text of one selector; false when it is malformed.
bool ParseSelector(const std::string& text, ComplexSelector& selector) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Bytes from 0x80 up count as letters, so UTF-8 names work. The casts matter because
    // std::isalnum is undefined for negative values, which a plain char can hold.
    auto isIdent = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    auto readIdent = [&]() {
        const std::size_t start = i;
        while (i < n && isIdent(text[i])) {
            ++i;
        }
        return text.substr(start, i - start);
    };
    bool pendingCombinator = false;
    Combinator combinator = Combinator::Descendant;
    int ids = 0;
    int classCount = 0;
    int types = 0;
    while (i < n) {
        if (std::isspace(static_cast<unsigned char>(text[i])) != 0) {
            ++i;
            // Leading space joins nothing. Later space only marks that a combinator was seen and
            // leaves its kind alone, so the space after '>' does not turn a child combinator back
            // into a descendant one.
            if (!selector.parts.empty()) {
                pendingCombinator = true;
            }
            continue;
        }
        if (text[i] == '>') {
            if (selector.parts.empty()) {
                return false;
            }
            ++i;
            pendingCombinator = true;
            combinator = Combinator::Child;
            continue;
        }
        SimpleSelector part;
        bool any = false;
        if (text[i] == '*') {
            ++i;
            any = true;
        } else if (isIdent(text[i])) {
            part.type = readIdent();
            ++types;
            any = true;
        }
        while (i < n && (text[i] == '.' || text[i] == '#' || text[i] == ':')) {
            const char kind = text[i++];
            const std::string ident = readIdent();
            if (ident.empty()) {
                return false;
            }
            any = true;
            if (kind == '.') {
                part.classes.push_back(ident);
                ++classCount;
            } else if (kind == '#') {
                part.name = ident;
                ++ids;
            } else {
                static const std::map<std::string, std::uint32_t> PSEUDO = {
                    {"hover", PSEUDO_HOVER},       {"active", PSEUDO_ACTIVE},   {"focus", PSEUDO_FOCUS},
                    {"disabled", PSEUDO_DISABLED}, {"checked", PSEUDO_CHECKED}, {"root", PSEUDO_ROOT}};
                if (ident == "enabled") {
                    // ":enabled" is the absence of ":disabled"; expressed by the matcher below.
                    part.pseudoStates |= 1u << 31;
                } else {
                    const auto found = PSEUDO.find(Text::ToLower(ident));
                    if (found == PSEUDO.end()) {
                        return false;
                    }
                    part.pseudoStates |= found->second;
                }
                ++classCount;
            }
        }
        // A character that starts no selector must fail here. Nothing has moved the index forward,
        // so carrying on would loop for ever.
        if (!any) {
            return false;
        }
        if (!selector.parts.empty()) {
            // Two parts need a space or '>' between them. "*Label" is rejected: the '*' ends its
            // part and "Label" follows directly.
            if (!pendingCombinator) {
                return false;
            }
            // Entry k joins parts k and k + 1, which MatchFrom relies on.
            selector.combinators.push_back(combinator);
        }
        selector.parts.push_back(std::move(part));
        pendingCombinator = false;
        combinator = Combinator::Descendant;
    }
    // Trailing space is harmless, but a trailing '>' has no right-hand side.
    if (selector.parts.empty() || (pendingCombinator && combinator == Combinator::Child)) {
        return false;
    }
    // "#menu .item:hover Label" has one id, two classes (a pseudo-class counts as one) and one
    // type, giving 10201. The ranks stay apart while there are fewer than 100 classes and 100
    // types.
    selector.specificity = ids * 10000 + classCount * 100 + types;
    return true;
}

}  // namespace Internal

namespace {

// Empty fields place no condition, so '*' fits every element. Names, types and classes compare
// with case.
bool MatchesSimple(const SimpleSelector& part, const VisualElement& element) {
    if (!part.type.empty() && part.type != element.TypeName()) {
        return false;
    }
    if (!part.name.empty() && part.name != element.Name()) {
        return false;
    }
    for (const std::string& className : part.classes) {
        if (!element.ClassListContains(className)) {
            return false;
        }
    }
    if (part.pseudoStates != 0) {
        const std::uint32_t states = element.PseudoStates();
        // The marker is removed first, since no element reports it as a state and the test would
        // always fail.
        const std::uint32_t required = part.pseudoStates & ~(1u << 31);
        if ((states & required) != required) {
            return false;
        }
        if ((part.pseudoStates & (1u << 31)) != 0 && (states & PSEUDO_DISABLED) != 0) {
            return false;
        }
    }
    return true;
}

// Tests the part at this index, then looks for the parts to its left among the parents.
bool MatchFrom(const ComplexSelector& selector, int index, const VisualElement& element) {
    if (!MatchesSimple(selector.parts[static_cast<std::size_t>(index)], element)) {
        return false;
    }
    if (index == 0) {
        return true;
    }
    const Combinator combinator = selector.combinators[static_cast<std::size_t>(index - 1)];
    const VisualElement* ancestor = element.Parent();
    if (combinator == Combinator::Child) {
        return ancestor != nullptr && MatchFrom(selector, index - 1, *ancestor);
    }
    // Every ancestor is tried, not just the nearest fit. For ".menu > .row .icon" with two nested
    // rows, the inner row fails because its parent is a row, and the outer one then matches.
    for (; ancestor != nullptr; ancestor = ancestor->Parent()) {
        if (MatchFrom(selector, index - 1, *ancestor)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool ComplexSelector::Matches(const VisualElement& element) const {
    // Keeps the starting index from being -1.
    if (parts.empty()) {
        return false;
    }
    return MatchFrom(*this, static_cast<int>(parts.size()) - 1, element);
}

}  // namespace Engine::Ui
