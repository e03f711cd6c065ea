/*
 * Turns UXML markup into a stored tree of nodes and builds live elements from that tree on
 * request. Parse has pugixml read the text, checks the root element and hands it to ReadNode,
 * which recursively copies types, attributes and loaded style sheets into nodes, so the XML
 * document is not needed afterwards. CloneTree later walks the nodes through Instantiate, which
 * creates each element, applies its attributes and fills it before adding it to its parent.
 * Structural errors stop parsing with a null result, while bad inline styles are found during
 * cloning and give warnings.
 */
#include "engine/ui/VisualTreeAsset.h"

#include "engine/core/Console.h"
#include "engine/core/Text.h"
#include "engine/render/Fonts.h"
#include "engine/ui/Button.h"
#include "engine/ui/DropdownField.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/StyleSheet.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UiResources.h"
#include "engine/ui/VisualElement.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>
#include <sstream>

namespace Engine::Ui {

namespace {

// The tags ReadNode accepts below the root, compared exactly. "Style" is listed although it never
// becomes an element. A tag added here also needs a branch in Create, or it becomes a plain
// VisualElement.
const std::set<std::string, std::less<>> ELEMENT_TYPES = {
    "VisualElement", "Label", "Button", "TextField", "ScrollView", "DropdownField", "Image", "Style"};

// Cuts everything up to the last colon: "ui:Label" gives "Label", and a name without a colon is
// returned whole.
std::string LocalName(const char* qualified) {
    const std::string name(qualified);
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

std::string Location(const std::string& text, std::ptrdiff_t offset) {
    int line = 1;
    int column = 1;
    for (std::ptrdiff_t i = 0; i < offset && i < static_cast<std::ptrdiff_t>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Anything but these three words, in any letter case, counts as false, including an empty value.
bool Truthy(const std::string& value) {
    const std::string lower = Engine::Text::ToLower(value);
    return lower == "true" || lower == "1" || lower == "yes";
}

// The whole text must be a number: "12" passes, while "12px", " 12", "+12" and an empty text fail.
// A failed call may still have changed value ("12px" stores 12), so callers use it only after a
// true result.
bool ParseInt(const std::string& text, int& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// What every level of the ReadNode recursion shares. The references point at Parse's arguments, so
// a state must not outlive that call. error is filled where reading fails and copied out by Parse.
struct ParseState {
    const std::string& text;
    const std::string& source;
    const std::filesystem::path& baseFolder;
    std::string error;
};

// Line of a node: pugixml gives offsets; lines are counted from them.
int LineOf(const std::string& text, std::ptrdiff_t offset) {
    return static_cast<int>(std::count(
               text.begin(),
               text.begin() + std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size())),
               '\n')) +
           1;
}

// Fills node from xml and recurses into child elements, stopping at the first error with
// state.error set. A false result leaves node partly filled, and Parse then drops the whole asset.
// Tags are checked by the parent's loop, which is why the root "UXML" passes without being in
// ELEMENT_TYPES.
bool ReadNode(const pugi::xml_node& xml, VisualTreeAsset::Node& node, ParseState& state) {
    node.type = LocalName(xml.name());
    // Kept in the node because inline style warnings need it at clone time, when the markup text
    // is no longer at hand.
    node.line = LineOf(state.text, xml.offset_debug());
    for (const pugi::xml_attribute& attribute : xml.attributes()) {
        const std::string name = attribute.name();
        // Tested on the full name, since LocalName would turn "xmlns:ui" into an ordinary
        // attribute called "ui".
        if (name == "xmlns" || name.starts_with("xmlns:") || name.starts_with("xsi:")) {
            continue;
        }
        // Two attributes that differ only in prefix share one key, and the later one wins.
        node.attributes[LocalName(attribute.name())] = attribute.value();
    }
    for (const pugi::xml_node& child : xml.children()) {
        // Text between tags is skipped; visible text comes from the "text" attribute.
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string type = LocalName(child.name());
        const int line = LineOf(state.text, child.offset_debug());
        if (ELEMENT_TYPES.find(type) == ELEMENT_TYPES.end()) {
            state.error = state.source + ":" + std::to_string(line) + ": unknown element <" + type + ">";
            return false;
        }
        // A style sheet goes to the enclosing node's own list and not among its children, so its
        // place between sibling elements does not matter. Anything nested inside the Style tag is
        // ignored.
        if (type == "Style") {
            const std::string src = child.attribute("src").value();
            if (src.empty()) {
                state.error = state.source + ":" + std::to_string(line) + ": <Style> without src";
                return false;
            }
            // The leading slash is removed because joining a folder with an absolute path would
            // discard the folder. "/UI/a.uss" becomes the resource root plus "UI/a.uss". With an
            // empty baseFolder, a relative src is resolved against the working directory.
            std::filesystem::path file =
                src.front() == '/' ? UiResources::Root() / src.substr(1) : state.baseFolder / src;
            std::error_code code;
            // With the error code argument a file system failure gives false instead of an
            // exception, so it is reported as not found, as is a folder.
            if (!std::filesystem::is_regular_file(file, code)) {
                state.error =
                    state.source + ":" + std::to_string(line) + ": style sheet \"" + src + "\" not found";
                return false;
            }
            auto sheet = UiResources::LoadStyleSheet(file.string());
            if (!sheet) {
                state.error =
                    state.source + ":" + std::to_string(line) + ": style sheet \"" + src + "\" unreadable";
                return false;
            }
            node.styleSheets.push_back(std::move(sheet));
            continue;
        }
        VisualTreeAsset::Node childNode;
        if (!ReadNode(child, childNode, state)) {
            return false;
        }
        node.children.push_back(std::move(childNode));
    }
    return true;
}

// The final return serves "VisualElement" and any type without a branch above.
std::shared_ptr<VisualElement> Create(const std::string& type) {
    if (type == "Label") {
        return std::make_shared<Label>();
    }
    if (type == "Button") {
        return std::make_shared<Button>();
    }
    if (type == "TextField") {
        return std::make_shared<TextField>();
    }
    if (type == "ScrollView") {
        return std::make_shared<ScrollView>();
    }
    if (type == "DropdownField") {
        return std::make_shared<DropdownField>();
    }
    if (type == "Image") {
        return std::make_shared<Image>();
    }
    return std::make_shared<VisualElement>();
}

// Runs anew for each clone, so a bad inline style warns every time. Attributes that no branch asks
// for are ignored without a message, and an absent one leaves the element's default untouched.
void ApplyAttributes(const VisualTreeAsset::Node& node, VisualElement& element, const std::string& source) {
    // Null means absent, whereas an attribute written with an empty value gives a pointer to an
    // empty string. The pointer refers into the node's map, so nothing is copied.
    auto attribute = [&node](const char* key) -> const std::string* {
        const auto found = node.attributes.find(key);
        return found == node.attributes.end() ? nullptr : &found->second;
    };
    if (const auto* name = attribute("name")) {
        element.SetName(*name);
    }
    if (const auto* classes = attribute("class")) {
        std::istringstream words(*classes);
        std::string word;
        while (words >> word) {
            element.AddToClassList(word);
        }
    }
    if (const auto* style = attribute("style")) {
        std::vector<std::string> errors;
        StyleValues values;
        // Errors do not stop the styling: whatever ended up in values is still applied below.
        StyleSheet::ParseInline(*style, values, errors);
        for (const std::string& error : errors) {
            Console::Warning(source + ":" + std::to_string(node.line) + ": style: " + error);
        }
        element.Style().Apply(values);
    }
    if (const auto* enabled = attribute("enabled")) {
        element.SetEnabled(Truthy(*enabled));
    }
    if (const auto* picking = attribute("picking-mode")) {
        // The comparison is exact, so "ignore" in lower case gives Position.
        element.SetPickingMode(*picking == "Ignore" ? PickingMode::Ignore : PickingMode::Position);
    }
    if (const auto* focusable = attribute("focusable")) {
        element.SetFocusable(Truthy(*focusable));
    }
    if (const auto* tab = attribute("tabindex")) {
        int value = 0;
        if (ParseInt(*tab, value)) {
            element.SetTabIndex(value);
        }
    }
    if (auto* text = dynamic_cast<TextElement*>(&element)) {
        if (const auto* value = attribute("text")) {
            text->SetText(*value);
        }
    }
    if (auto* field = dynamic_cast<TextField*>(&element)) {
        if (const auto* value = attribute("max-length")) {
            int length = -1;
            if (ParseInt(*value, length)) {
                field->SetMaxLength(length);
            }
        }
        if (const auto* value = attribute("password")) {
            field->SetPasswordField(Truthy(*value));
        }
        if (const auto* value = attribute("mask-character")) {
            // Decoded first so that a mask character of several bytes is taken whole; further
            // characters are ignored.
            const auto decoded = Render::Utf8::Decode(*value);
            if (!decoded.empty()) {
                field->SetMaskChar(decoded.front());
            }
        }
        if (const auto* value = attribute("readonly")) {
            field->SetReadOnly(Truthy(*value));
        }
        if (const auto* value = attribute("placeholder-text")) {
            field->SetPlaceholder(*value);
        }
        // "value" wins over "text" when both are present, even if it is empty.
        if (const auto* value = attribute("value")) {
            field->SetValueWithoutNotify(*value);
        } else if (const auto* text = attribute("text")) {
            field->SetValueWithoutNotify(*text);
        }
    }
    if (auto* dropdown = dynamic_cast<DropdownField*>(&element)) {
        // Choices are set before the index, because the "value" lookup below searches the
        // dropdown's list.
        if (const auto* value = attribute("choices")) {
            std::vector<std::string> choices;
            std::stringstream list(*value);
            std::string choice;
            while (std::getline(list, choice, ',')) {
                // Only spaces are trimmed, and an empty entry between commas is kept, so later
                // choices keep their positions. " Low ,,High" gives "Low", "" and "High": in " Low
                // " begin is 1 and end is 3, so three characters are taken. A trailing comma adds
                // no entry.
                const std::size_t begin = choice.find_first_not_of(' ');
                const std::size_t end = choice.find_last_not_of(' ');
                choices.push_back(begin == std::string::npos ? std::string()
                                                             : choice.substr(begin, end - begin + 1));
            }
            dropdown->SetChoices(std::move(choices));
        }
        // When "index" is present, "value" is not consulted, even if the index is not a number.
        if (const auto* value = attribute("index")) {
            int index = -1;
            if (ParseInt(*value, index)) {
                dropdown->SetIndexWithoutNotify(index);
            }
        } else if (const auto* text = attribute("value")) {
            const auto& choices = dropdown->Choices();
            const auto found = std::find(choices.begin(), choices.end(), *text);
            // Selects the first equal choice, or -1 when none matches.
            dropdown->SetIndexWithoutNotify(
                found == choices.end() ? -1 : static_cast<int>(found - choices.begin()));
        }
    }
    if (auto* image = dynamic_cast<Image*>(&element)) {
        if (const auto* value = attribute("src")) {
            image->SetImage(Background::FromPath(*value));
        }
        if (const auto* value = attribute("scale-mode")) {
            if (*value == "StretchToFill") {
                image->SetScaleMode(ScaleMode::StretchToFill);
            } else if (*value == "ScaleAndCrop") {
                image->SetScaleMode(ScaleMode::ScaleAndCrop);
            } else {
                // Any other text, misspellings included, ends up here.
                image->SetScaleMode(ScaleMode::ScaleToFit);
            }
        }
    }
}

// Builds elements for the node's children, not for the node itself. Each subtree is complete, with
// its attributes and style sheets, before it is added to its parent. Sheets are passed on as
// shared pointers, so clones do not load them again.
void Instantiate(const VisualTreeAsset::Node& node, VisualElement& parent, const std::string& source) {
    for (const VisualTreeAsset::Node& childNode : node.children) {
        auto element = Create(childNode.type);
        ApplyAttributes(childNode, *element, source);
        for (const auto& sheet : childNode.styleSheets) {
            element->AddStyleSheet(sheet);
        }
        Instantiate(childNode, *element, source);
        parent.Add(element);
    }
}

}  // namespace

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::Parse(const std::string& text,
                                                        const std::string& sourceName, std::string& error,
                                                        const std::filesystem::path& baseFolder) {
    pugi::xml_document document;
    // Parses a copy of the buffer, leaving text intact for turning offsets into lines. Empty text
    // fails here too, because pugixml requires a document element.
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        error = sourceName + ":" + Location(text, parsed.offset) + ": " + parsed.description();
        return nullptr;
    }
    const pugi::xml_node rootXml = document.document_element();
    // Accepts "UXML" with any prefix, in exactly this letter case. The message shows the name with
    // its prefix, as written.
    if (LocalName(rootXml.name()) != "UXML") {
        error = sourceName + ":" + std::to_string(LineOf(text, rootXml.offset_debug())) +
                ": the root element is <" + std::string(rootXml.name()) + ">, not <UXML>";
        return nullptr;
    }
    ParseState state{text, sourceName, baseFolder, {}};
    auto asset = std::make_shared<VisualTreeAsset>();
    asset->sourceName = sourceName;
    // error is written only on failure; a successful parse leaves the caller's string as it was.
    if (!ReadNode(rootXml, asset->root, state)) {
        error = state.error;
        return nullptr;
    }
    return asset;
}

std::shared_ptr<TemplateContainer> VisualTreeAsset::CloneTree() const {
    auto container = std::make_shared<TemplateContainer>();
    CloneTree(*container);
    return container;
}

// Can be called repeatedly, each call adding another set of elements.
void VisualTreeAsset::CloneTree(VisualElement& target) const {
    // The root has no element of its own, so style sheets placed directly under it go to target,
    // and its attributes are not applied.
    for (const auto& sheet : root.styleSheets) {
        target.AddStyleSheet(sheet);
    }
    Instantiate(root, target, sourceName);
}

}  // namespace Engine::Ui
