/*
 * Keeps the list of canvases, lays them out, routes the pointer to buttons and has the renderer
 * draw the result. In the input stage the layout is brought up to date before the pointer is
 * tested, and render() checks it again before drawing. Drawing and hit testing both take their
 * graphics from elements(), one walking them forwards and the other backwards, so what is seen on
 * top is also what is hit first. The pressed and held buttons carry a gesture from one frame to
 * the next.
 */
#include "platform/ui/ui_system.h"
#include "platform/input/input.h"
#include "platform/render/graphics.h"
#include "platform/scene/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_renderer.h"
#include <algorithm>

namespace rt {

UiSystem::UiSystem() : renderer_(std::make_unique<UiRenderer>()) {
    // Made first, the input module runs its stage before ours: the frame's
    // pointer is collected by the time the interface looks at it.
    Input::instance();
    overlayId_ = Graphics::addOverlayPass([this] { render(); }, 0);
}

// The overlay pass captured this object's pointer, so it has to go before the object does.
UiSystem::~UiSystem() { Graphics::removeOverlayPass(overlayId_); }

void UiSystem::frameStage(FrameStage stage) {
    if (stage != FrameStage::Input) return;
    updateLayout();
    readInput();
}

void UiSystem::readInput() {
    PointerFrame p;
    p.down = Input::getMouseButtonDown(0);
    p.held = Input::getMouseButton(0);
    p.up = Input::getMouseButtonUp(0);
    Vector3 m = Input::mousePosition();
    p.position = {m.x, m.y};
    // Input keeps a consumed press consumed until the frame after its release.
    if (processPointer(p) && p.down) Input::consumePointer();
}

// Forgets a press on a component that is switched off, so its release cannot click. The capture
// flag stays, and the rest of the gesture still belongs to the interface.
void UiSystem::componentDisabled(Component& c) {
    if (pressed_.get() == &c) pressed_.reset();
    if (held_.get() == &c) held_.reset();
}

void UiSystem::componentDestroyed(Component& c) {
    if (auto* canvas = dynamic_cast<Canvas*>(&c)) removeCanvas(*canvas);
    if (pressed_.get() == &c) pressed_.reset();
    if (held_.get() == &c) held_.reset();
}

Vector2 UiSystem::screenSize() const { return {float(Graphics::screenWidth()), float(Graphics::screenHeight())}; }

// Adding a canvas twice keeps its first place. One that was removed and returns gets a higher
// number, which puts it above others of equal sortingOrder. The layout stamp does not cover the
// canvas list, so it is cleared here by hand.
void UiSystem::addCanvas(Canvas& c) {
    if (std::find(canvases_.begin(), canvases_.end(), &c) != canvases_.end()) return;
    c.enableOrder_ = nextCanvasOrder_++;
    canvases_.push_back(&c);
    laidOut_.reset();
}

void UiSystem::removeCanvas(Canvas& c) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
    laidOut_.reset();
}

std::vector<Canvas*> UiSystem::sortedCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : canvases_)
        if (c->isActiveAndEnabled() && c->isSortRoot()) out.push_back(c);
    // Without the second key, canvases of equal sortingOrder could come out of std::sort in any
    // order.
    std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder() != b->sortingOrder()) return a->sortingOrder() < b->sortingOrder();
        return a->enableOrder() < b->enableOrder();
    });
    return out;
}

void UiSystem::updateLayout() {
    Vector2 screen = screenSize();
    LayoutStamp now{RectTransform::layoutRevision(), Transform::hierarchyRevision(), screen};
    if (laidOut_ == now) return;
    for (Canvas* c : sortedCanvases())
        if (c->isRootCanvas()) c->refresh(screen);
    // The pass itself may set rectangles (the canvases' own): stamp what it left.
    laidOut_ = LayoutStamp{RectTransform::layoutRevision(), Transform::hierarchyRevision(), screen};
}

namespace {

// Walks the tree depth first, parents before children, which gives the draw order. The state is
// passed by value, so a group affects its own object and those below but not its siblings: a group
// of alpha 0.5 inside another of 0.5 yields 0.25 for its graphics.
void collect(GameObject& go, GroupState state, std::vector<UiSystem::Element>& out, const Button* held) {
    if (!go.activeSelf()) return;
    if (held && &held->gameObject() == &go) {
        // A held button and everything on it look pressed: darker and a little smaller.
        auto* rect = go.getComponent<RectTransform>();
        Rect r = rect ? rect->screenRect() : Rect();
        state.pressTint *= held->pressedTint();
        state.pressScale *= held->pressedScale();
        state.pressPivot = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    for (CanvasGroup* g : go.getComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        if (g->ignoreParentGroups()) state = {};
        state.alpha *= g->alpha();
        state.interactable = state.interactable && g->interactable();
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts();
    }
    for (Graphic* gr : go.getComponents<Graphic>())
        if (gr->enabled()) out.push_back({gr, state});
    for (Transform* child : go.transform().children()) {
        // A nested canvas with its own sorting is drawn in its own place in the order.
        auto* nested = child->gameObject().getComponent<Canvas>();
        if (nested && nested->enabled() && nested->overrideSorting()) continue;
        collect(child->gameObject(), state, out, held);
    }
}

} // namespace

std::vector<UiSystem::Element> UiSystem::elements(Canvas& canvas) const {
    std::vector<Element> out;
    if (!canvas.isActiveAndEnabled()) return out;
    Transform* parent = canvas.transform().parent();
    // The walk starts at the canvas itself, so a nested canvas must be given the state of the
    // groups above it, or it would ignore their alpha and raycast blocking.
    GroupState above = canvas.isRootCanvas() || !parent ? GroupState{} : groupStateOf(parent->gameObject());
    collect(canvas.gameObject(), above, out, held_.get());
    return out;
}

// Both loops run against the draw order, so the first match is the topmost one. Alpha plays no
// part: a fully transparent graphic still takes the pointer if it is a raycast target.
Graphic* UiSystem::raycast(Vector2 point) const {
    auto canvases = sortedCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        auto els = elements(**it);
        for (auto e = els.rbegin(); e != els.rend(); ++e)
            if (e->graphic->raycastTarget() && e->group.blocksRaycasts &&
                e->graphic->rectTransform().containsScreenPoint(point))
                return e->graphic;
    }
    return nullptr;
}

// Disabled buttons are passed over, but one that is merely not interactable is returned, so a
// press on it does not fall through to a button further up. The button test comes before the
// canvas test, so a button on the root canvas's own object still counts.
Button* UiSystem::buttonFor(Graphic& graphic) {
    for (Transform* t = &graphic.transform(); t; t = t->parent()) {
        GameObject& go = t->gameObject();
        if (auto* b = go.getComponent<Button>(); b && b->isActiveAndEnabled()) return b;
        if (auto* c = go.getComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) break;
    }
    return nullptr;
}

// A click takes a down that sets pressed_, any number of held frames, and an up over the same
// button. Sliding off clears only held_, so sliding back shows the pressed look again. Down and up
// in one frame also click, without the button ever being held.
bool UiSystem::processPointer(const PointerFrame& p) {
    // One hit test a frame serves the press, the held look and the release.
    Graphic* hit = p.down || (pressed_.get() && (p.held || p.up)) ? raycast(p.position) : nullptr;
    if (p.down) {
        pressed_.reset();
        captured_ = false;
        if (hit) {
            captured_ = true;
            Button* b = buttonFor(*hit);
            if (b && b->isInteractable()) pressed_ = Ref<Button>(b);
        }
    }
    // Worked out before the release clears captured_, so the frame of the up still counts as
    // taken.
    bool took = captured_ && (p.down || p.held || p.up);
    // Pressed while the finger stays on the button it went down on.
    Button* pressed = pressed_.get();
    const bool onPressed = pressed && hit && buttonFor(*hit) == pressed && pressed->isInteractable();
    held_.reset();
    if (onPressed && (p.down || p.held) && !p.up) held_ = Ref<Button>(pressed);
    if (p.up) {
        if (pressed) {
            // Cleared before press(), so code run by the click finds no press pending. The button
            // is not touched after the call, which may have destroyed it.
            pressed_.reset();
            if (onPressed) pressed->press();
        }
        captured_ = false;
    }
    return took;
}

void UiSystem::render() {
    // Rectangles may have changed since the input stage. If the stamp still matches, this returns
    // without laying anything out.
    updateLayout();
    renderer_->draw(*this);
}

} // namespace rt
