// A screen-space overlay canvas: the root of an interface tree, drawn over
// every camera, lower sortingOrder first (ties: the canvas enabled first).
// Its rectangle covers the screen in canvas units: with ScaleWithScreenSize
// the reference resolution (1080x1920 portrait) is scaled to the screen by
// the screen match mode: MatchWidthOrHeight (the default) by
// scale = 2^lerp(log2(screenW/refW), log2(screenH/refH), matchWidthOrHeight),
// so 0 matches the width, 1 the height, and values between blend the two;
// Expand by the smaller of the two ratios, so the whole reference area stays
// on screen (a wide tablet gets room at the sides, a tall phone above and
// below); Shrink by the larger, so the reference area covers the screen. A canvas inside
// another canvas is laid out like any rectangle; it draws (and takes the
// pointer) with its parent, in hierarchy order, unless overrideSorting is set:
// then it sorts among all canvases by its own sortingOrder.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/rect_transform.h"

namespace rt {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

} // namespace rt
RT_ENUM_NAMES(rt::CanvasScaleMode, "ConstantPixelSize", "ScaleWithScreenSize")
RT_ENUM_NAMES(rt::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink")
namespace rt {

class Canvas final : public Component {
public:
    int sortingOrder() const { return _sortingOrder; }
    void setSortingOrder(int order) { _sortingOrder = order; }
    bool overrideSorting() const { return _overrideSorting; }
    void setOverrideSorting(bool on) { _overrideSorting = on; }

    CanvasScaleMode scaleMode() const { return _uiScaleMode; }
    void setScaleMode(CanvasScaleMode m) { _uiScaleMode = m; RectTransform::invalidateLayout(); }
    Vector2 referenceResolution() const { return _referenceResolution; }
    void setReferenceResolution(Vector2 r) { _referenceResolution = r; RectTransform::invalidateLayout(); }
    ScreenMatchMode screenMatchMode() const { return _screenMatchMode; }
    void setScreenMatchMode(ScreenMatchMode m) { _screenMatchMode = m; RectTransform::invalidateLayout(); }
    float matchWidthOrHeight() const { return _matchWidthOrHeight; }
    void setMatchWidthOrHeight(float m) { _matchWidthOrHeight = m; RectTransform::invalidateLayout(); }
    // Constant-pixel-size scale; the computed factor with ScaleWithScreenSize.
    float scaleFactor() const;
    void setScaleFactor(float s) { _scaleFactor = s; RectTransform::invalidateLayout(); }
    static float scaleFor(Vector2 screen, Vector2 reference, float match,
                          ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight);

    bool isRootCanvas() const;
    // Drawn as its own batch in the canvas order: a root canvas, or a nested one with overrideSorting.
    bool isSortRoot() const { return _overrideSorting || isRootCanvas(); }
    Canvas* rootCanvas();
    RectTransform& rectTransform();

    // Places a root canvas over a screen of the given size in pixels and lays out
    // its tree; the interface system calls it every frame with the screen size.
    void refresh(Vector2 screenSize);
    Vector2 screenSize() const { return screen_; }
    // The order the canvas registered in: breaks ties of sortingOrder.
    uint64_t enableOrder() const { return enableOrder_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    FIELDS(_sortingOrder, _overrideSorting, _uiScaleMode, _referenceResolution, _screenMatchMode, _matchWidthOrHeight,
           _scaleFactor)

private:
    friend class UiSystem;
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    CanvasScaleMode _uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 _referenceResolution{1080, 1920};
    ScreenMatchMode _screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float _matchWidthOrHeight = 0;
    float _scaleFactor = 1;
    Vector2 screen_{0, 0};
    uint64_t enableOrder_ = 0;
};

// Opacity over a subtree, and whether it takes input: alpha multiplies with the
// groups above it unless ignoreParentGroups; interactable false disables every
// button below; blocksRaycasts false lets the pointer through its graphics.
class CanvasGroup final : public Component {
public:
    float alpha() const { return _alpha; }
    void setAlpha(float a) { _alpha = a; }
    bool interactable() const { return _interactable; }
    void setInteractable(bool on) { _interactable = on; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void setBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void setIgnoreParentGroups(bool on) { _ignoreParentGroups = on; }

    FIELDS(_alpha, _interactable, _blocksRaycasts, _ignoreParentGroups)

private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

// What the canvas groups above an object allow, combined.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // The look of a held button, for everything drawn under it: colours times
    // `pressTint`, positions scaled by `pressScale` about `pressPivot` (screen pixels).
    float pressTint = 1;
    float pressScale = 1;
    Vector2 pressPivot;
};
// Walks from the object up to its root canvas (enabled groups of active objects only).
GroupState groupStateOf(const GameObject& object);

} // namespace rt

