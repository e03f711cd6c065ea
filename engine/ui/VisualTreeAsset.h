#pragma once
#include "engine/ui/VisualElement.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Ui {

class StyleSheet;

// The element a cloned document hangs under (a document's root).
class TemplateContainer final : public VisualElement {
public:
    std::string_view TypeName() const override { return "TemplateContainer"; }
};

// A parsed markup document: a tree of element descriptions that CloneTree turns into fresh elements
// each time. The markup is XML with a root element "UXML" (a namespace prefix such as "ui:" is
// ignored); element tags are VisualElement, Label, Button, TextField, ScrollView, DropdownField, Image
// and Style (src="sheet.uss", relative to the markup's folder or "/UI/..." from the resource root),
// which attaches a style sheet to the element that contains it. Attributes: name, class (space
// separated), style (inline declarations), text, enabled, picking-mode ("Ignore"), focusable,
// tabindex; TextField: value, placeholder-text, password, mask-character, max-length, readonly;
// DropdownField: choices (comma separated), index, value; Image: src (a resource or file path),
// scale-mode.
class VisualTreeAsset final {
public:
    struct Node {
        std::string type;
        std::map<std::string, std::string> attributes;
        std::vector<Node> children;
        std::vector<std::shared_ptr<const StyleSheet>> styleSheets;
        int line = 0;
    };

    // On malformed markup: null, and error says "<sourceName>:<line>:<column>: <reason>". baseFolder is
    // where relative style sheet paths start. Style sheet problems are errors too.
    static std::shared_ptr<VisualTreeAsset> Parse(const std::string& text, const std::string& sourceName,
                                                  std::string& error,
                                                  const std::filesystem::path& baseFolder = {});

    const std::string& SourceName() const { return sourceName; }
    const Node& RootNode() const { return root; }

    // A new "TemplateContainer" element holding fresh elements for the whole document.
    std::shared_ptr<TemplateContainer> CloneTree() const;
    // Adds fresh elements for the document's top-level elements to target.
    void CloneTree(VisualElement& target) const;

private:
    std::string sourceName;
    Node root;
};

}  // namespace Engine::Ui
