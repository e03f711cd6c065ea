#pragma once
#include "engine/core/Math.h"
#include "engine/render/DrawRecord.h"
#include "engine/render/Event.h"
#include "engine/ui/DirtyRegion.h"
#include "engine/ui/StyleTypes.h"
#include "engine/ui/VisualElement.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Engine::Render {
class Renderer;
class RenderTarget;
class Texture;
}  // namespace Engine::Render

namespace Engine::Ui {

class PanelSettings;
class StyleSheet;

// The surface that shows documents: one root element holding the documents' roots (each filling the
// panel, stacked by sorting order) and, above them, open pop-ups. Each frame Update restyles and lays
// the tree out at the screen's size, Render draws it, and HandleEvent turns platform input into
// element events (pointer, click, wheel, keys, text) with hover, press and keyboard focus. Units are
// panel units: pixels divided by the settings' scale. Main thread only.
class Panel final {
public:
    // settings may be null: one pixel per unit. The settings must outlive the panel (they own it).
    explicit Panel(const PanelSettings* settings = nullptr);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    // Every live panel, in ascending sorting order.
    static std::vector<Panel*> All();

    VisualElement& VisualTree() { return *root; }
    const PanelSettings* Settings() const { return settings; }
    int SortingOrder() const;

    // A document's root joins the panel above the roots of lower or equal sorting order.
    void AddDocumentRoot(const std::shared_ptr<VisualElement>& documentRoot, int sortingOrder);
    void RemoveDocumentRoot(VisualElement* documentRoot);

    // Restyles and lays out the tree, when anything changed, for a screen of this many pixels.
    void Update(int pixelWidth, int pixelHeight);
    float Scale() const { return scale; }
    // The laid-out size in panel units.
    Vector2 Size() const { return size; }
    void Render(Render::Renderer& renderer);
    // How much of its output the last Render drew again: 0 for a copy of the cached picture, the
    // changed share for a drawing of the parts that changed, 1 for a whole drawing.
    float LastRepaintShare() const { return repaintShare; }

    // Takes a platform event (positions in pixels). True when the panel used it: a pointer event over
    // one of its pickable elements, or a key or text event while one of its elements has focus.
    bool HandleEvent(const Render::Event& event);
    // The topmost pickable element at a point in panel units, or null.
    VisualElement* Pick(Vector2 point);

    VisualElement* FocusedElement() const;
    void SetFocus(VisualElement* element);
    // Moves the focus to the next (or previous) focusable element in tree order.
    void FocusNext(bool backwards);

    // Sends an event along its path: trickle down from the root, the target, then bubble up.
    void Dispatch(EventBase& event, VisualElement* target);

    // A pop-up (a dropdown's list) above every document, until ClosePopup or a click outside it.
    void ShowPopup(std::shared_ptr<VisualElement> popup, VisualElement* owner);
    void ClosePopup();
    bool HasPopup() const { return popup != nullptr; }
    VisualElement* PopupOwner() const { return popup ? popupOwner.lock().get() : nullptr; }

    // Every element may match other rules.
    void MarkStyleDirty() { styleDirty = styleDirtyAll = true; }
    // Only element and its descendants may match other rules: its classes, name, states, inline style,
    // sheets or children changed (selectors look at ancestors only).
    void MarkStyleDirty(VisualElement& element);
    void MarkLayoutDirty() { layoutDirty = true; }
    // The next Render draws the tree again rather than the picture of the last one.
    void MarkRepaint() { repaint = true; }
    // The next Render draws the whole tree again, not only the parts that changed (a style sheet
    // came or went, so anything may look different).
    void MarkFullRepaint() { repaint = fullRepaint = true; }

    // Pictures of backgrounds and images, read once and kept while the panel lives.
    std::shared_ptr<Render::Texture> TextureFor(const Background& background, Render::Renderer& renderer);
    Vector2 PictureSize(const Background& background);

    // The sheet below every other: the controls' own look and ".hidden { display: none; }".
    static std::shared_ptr<const StyleSheet> DefaultStyleSheet();

    void OnElementDetached(VisualElement* element);

    // Past this share of the output changed, a frame is drawn whole rather than in parts.
    static constexpr float MAX_PARTIAL_SHARE = 0.5f;

private:
    // What one element drew the last time the tree was drawn, in drawing order.
    struct PaintRecord {
        const VisualElement* element = nullptr;  // compared, never followed: it may be gone since
        Render::DrawRecord drawn;                // its own drawing, without its children's
        Render::PixelRect subtree;               // what it and its descendants drew
        std::size_t end = 0;                     // index after the last record of its subtree
        bool live = false;                       // drew a texture its owner may draw into at any time
    };

    // Restyles the elements marked; true when a property that sizes or places boxes changed.
    bool RestyleTree();
    void UpdateHover(VisualElement* element);
    void SetPressed(VisualElement* element);
    void DrawElement(VisualElement& element, struct DrawContext& context);
    // Draws the whole tree (drawPixels false: a dry run), recording each element's drawing into records
    // when given.
    void DrawTree(Render::Renderer& renderer, Vector2Int output, std::vector<PaintRecord>* records,
                  bool drawPixels);
    // Draws again, within region, the elements of the recorded drawing that drew there.
    void RepaintRegion(Render::Renderer& renderer, const Render::PixelRect& region);
    // Where the drawing now differs from the recorded one: where each changed, new or gone element
    // drew before and draws now. Null when elements changed their order.
    std::optional<DirtyRegion> Changes(const std::vector<PaintRecord>& now) const;
    void DrawCache(Render::Renderer& renderer);
    std::shared_ptr<const Platform::Image> ImageFor(const Background& background);

    const PanelSettings* settings;
    std::shared_ptr<VisualElement> root;
    std::shared_ptr<VisualElement> popup;
    std::weak_ptr<VisualElement> popupOwner;
    struct DocumentEntry {
        std::weak_ptr<VisualElement> element;
        int sortingOrder;
    };
    std::vector<DocumentEntry> documents;
    float scale = 1.0f;
    Vector2 size;
    int lastPixelWidth = 0;
    int lastPixelHeight = 0;
    bool styleDirty = true;
    bool styleDirtyAll = true;  // else only the subtrees of styleRoots
    std::vector<std::weak_ptr<VisualElement>> styleRoots;
    bool layoutDirty = true;
    std::weak_ptr<VisualElement> hovered;
    std::weak_ptr<VisualElement> pressed;
    std::weak_ptr<VisualElement> focused;
    std::unordered_map<std::string, std::shared_ptr<const Platform::Image>> images;
    std::unordered_map<const void*,
                       std::pair<std::shared_ptr<const Platform::Image>, std::shared_ptr<Render::Texture>>>
        textures;
    std::unordered_map<std::string, std::shared_ptr<Render::Texture>> pathTextures;

    // A panel whose last drawing began with an opaque backdrop over its whole output and drew no
    // live texture is drawn once into cache; while nothing changes, later frames copy the cache.
    // When something changes, a dry run of the drawing finds which elements draw differently, and only
    // the rectangles where they drew and draw now are drawn again into the cache.
    std::unique_ptr<Render::RenderTarget> cache;
    const Render::Renderer* cacheRenderer = nullptr;
    bool cacheable = false;                 // what the last drawing found
    bool cacheFresh = false;                // cache holds the tree as it is
    bool repaint = true;                    // set by Update when it restyled or laid out, and by MarkRepaint
    bool fullRepaint = true;                // the next drawing into the cache is whole
    std::vector<PaintRecord> paintRecords;  // of the drawing the cache holds
    bool recordsLive = false;               // one of them drew a live texture: every frame may differ
    float cacheScale = 0.0f;                // the scale and theme the cache was drawn with
    const StyleSheet* cacheTheme = nullptr;
    float repaintShare = 1.0f;
    // State of the drawing under way.
    Vector2Int drawOutput;
    int drawClips = 0;
    bool drawCovers = false;
    bool drawLive = false;  // of the element being drawn
    std::vector<PaintRecord>* drawRecords = nullptr;
    bool drawPixels = true;
    const Render::PixelRect* drawRegion = nullptr;
    std::size_t drawIndex = 0;
};

}  // namespace Engine::Ui
