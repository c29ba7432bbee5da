#include "platform/physics/physics_world.h"
#include "platform/log/log.h"
#include "platform/physics/shapes.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace rt {

namespace {

bool validLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

// The unsigned cast keeps layer 31, the sign bit of the mask, an ordinary bit. A layer out of
// range matches no mask.
bool inMask(int layer, int mask) { return validLayer(layer) && (static_cast<uint32_t>(mask) >> layer & 1u); }

} // namespace

int LayerMask::getMask(std::initializer_list<int> layers) {
    uint32_t mask = 0;
    for (int l : layers) {
        if (!validLayer(l))
            throw std::invalid_argument("LayerMask::getMask: layer " + std::to_string(l) + " is outside 0..31");
        // Repeated layers are harmless; layers 0 and 3 give 1 | 8 = 9.
        mask |= 1u << l;
    }
    return static_cast<int>(mask);
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders that outlive the world must not keep pointing at it. No exit callbacks are sent
    // here.
    for (Collider* c : colliders_) c->world_ = nullptr;
}

void PhysicsWorld::frameStage(FrameStage stage) {
    if (stage == FrameStage::Physics) step();
}

void PhysicsWorld::componentDestroyed(Component& component) {
    // Colliders leave in onDisable; this only catches one that never got there.
    if (auto* c = dynamic_cast<Collider*>(&component); c && c->world_ == this) remove(*c, false);
}

// Puts the smaller id first so a pair has one key whichever side is named first: ids 7 and 3 give
// {3, 7}.
PhysicsWorld::Key PhysicsWorld::keyOf(const Collider& a, const Collider& b) {
    uint64_t x = a.instanceId(), y = b.instanceId();
    return x < y ? Key{x, y} : Key{y, x};
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    c.worldIndex_ = colliders_.size();
    colliders_.push_back(&c);
    // order_ refers to colliders by their position in colliders_, so a change to that list makes
    // it stale.
    orderValid_ = false;
}

void PhysicsWorld::remove(Collider& c, bool ownSideHearsExit) {
    if (c.world_ != this) return;
    size_t i = c.worldIndex_;
    if (i < colliders_.size() && colliders_[i] == &c) {
        // The last collider fills the gap, which avoids shifting the rest but changes the list's
        // order. Removing index 1 of 5 moves the collider at 4 to 1, and its worldIndex_ must
        // follow.
        colliders_[i] = colliders_.back();
        colliders_[i]->worldIndex_ = i;
        colliders_.pop_back();
    }
    // Cleared before any callback, so a nested remove of the same collider returns at once.
    c.world_ = nullptr;
    orderValid_ = false;

    // Exits are gathered first and delivered after the loop, because a callback may change
    // contacts_ and invalidate the iterator.
    std::vector<Contact> ended;
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            if (entering_ && it->first == *entering_) {
                // Its enter is still being delivered: the exit follows once both sides heard it.
                pendingExit_ = true;
                pendingRemoved_ = &c;
                pendingOwnSide_ = ownSideHearsExit;
            } else {
                ended.push_back(it->second);
            }
            it = contacts_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Contact& k : ended) {
        Ref<Collider> a(k.a), b(k.b);
        // The other side hears the exit whenever both still exist; the removed collider's own
        // object hears it only if the caller asked. The handles are checked anew for the second
        // call, as the first may destroy either one.
        if (a && b && (a.get() != &c || ownSideHearsExit)) deliver(*a, *b, false);
        if (a && b && (b.get() != &c || ownSideHearsExit)) deliver(*b, *a, false);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // Layers out of range cannot be ignored, so they collide with everything.
    if (!validLayer(a) || !validLayer(b)) return true;
    return !(ignore_[a] >> b & 1u);
}

bool PhysicsWorld::mayTouch(const Collider& a, const Collider& b) const {
    // Two solids make no contact here, nor do two colliders of the same object.
    return (a.isTrigger || b.isTrigger) && &a.gameObject() != &b.gameObject() && layersCollide(a.layer(), b.layer());
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b))
        throw std::invalid_argument("Physics::ignoreLayerCollision: layers " + std::to_string(a) + " and " +
                                    std::to_string(b) + " must be within 0..31");
    if (ignore) {
        // Both rows are set so that layersCollide can look up either order. Ignoring 2 and 5 sets
        // bit 5 in row 2 and bit 2 in row 5.
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
}

bool PhysicsWorld::getIgnoreLayerCollision(int a, int b) const { return !layersCollide(a, b); }

bool PhysicsWorld::inContact(const Collider& a, const Collider& b) const { return contacts_.count(keyOf(a, b)) > 0; }

void PhysicsWorld::deliver(Collider& self, Collider& other, bool enter) {
    Ref<Collider> otherRef(&other);
    if (deliverDepth_ == deliverTargets_.size()) deliverTargets_.emplace_back();
    // One reusable list per nesting depth, so a callback that causes another delivery does not
    // overwrite the list being walked here.
    std::vector<Ref<Component>>& targets = deliverTargets_[deliverDepth_++];
    // Gives the list back on every way out, including the early return below.
    struct Release {
        std::vector<Ref<Component>>& targets;
        size_t& depth;
        ~Release() {
            targets.clear();
            --depth;
        }
    } release{targets, deliverDepth_};
    // The targets are copied as handles up front, since callbacks may add or remove components.
    // Each is checked again before its call because an earlier one may have disabled or destroyed
    // it.
    for (auto& c : self.gameObject().components())
        if (c->isActiveAndEnabled()) targets.emplace_back(c.get());
    for (auto& ref : targets) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (!otherRef) return;  // a callback destroyed the other side
        if (enter) invokeGuarded(*c, "onTriggerEnter", [&] { c->onTriggerEnter(*otherRef); });
        else invokeGuarded(*c, "onTriggerExit", [&] { c->onTriggerExit(*otherRef); });
    }
}

void PhysicsWorld::step() {
    int axis = gatherEntries();
    sortAlong(axis);
    const uint64_t stamp = ++stepCount_;
    sweep(axis, stamp);
    deliverChanges(stamp);
}

// Each collider's cached world shape and bounds; the axis they spread most on.
int PhysicsWorld::gatherEntries() {
    std::vector<Entry>& entries = entries_;
    entries.clear();
    entries.reserve(colliders_.size());
    Vector3 sum, sumSq;
    for (Collider* c : colliders_) {
        const Collider::WorldCache& w = c->world();
        const Bounds& b = w.bounds;
        entries.push_back({c, &w.shape, b.min(), b.max(), c->isTrigger, w.revision});
        sum += b.center;
        sumSq += Vector3::scale(b.center, b.center);
    }
    // Sweep along the axis the colliders spread most on (a track runs along one).
    float n = static_cast<float>(std::max<size_t>(entries.size(), 1));
    Vector3 var = sumSq / n - Vector3::scale(sum / n, sum / n);
    return var.x >= var.y && var.x >= var.z ? 0 : (var.y >= var.z ? 1 : 2);
}

void PhysicsWorld::sortAlong(int axis) {
    std::vector<Entry>& entries = entries_;
    auto before = [](const Order& a, const Order& b) { return a.min < b.min || (a.min == b.min && a.id < b.id); };
    std::vector<Order>& order = order_;
    if (orderValid_ && order.size() == entries.size()) {
        // Last step's order is nearly right (few colliders move far in a frame):
        // an insertion sort finishes it. The order is total, so the result is the same.
        for (Order& o : order) o.min = entries[o.index].min[axis];
        for (size_t i = 1; i < order.size(); ++i) {
            Order o = order[i];
            size_t j = i;
            for (; j > 0 && before(o, order[j - 1]); --j) order[j] = order[j - 1];
            order[j] = o;
        }
    } else {
        order.clear();
        for (size_t i = 0; i < entries.size(); ++i) order.push_back({entries[i].min[axis], entries[i].c->instanceId(), i});
        std::sort(order.begin(), order.end(), before);
        orderValid_ = true;
    }
}

// The overlapping pairs with a trigger in them, into found_ in key order, once each.
void PhysicsWorld::sweep(int axis, uint64_t stamp) {
    std::vector<Entry>& entries = entries_;
    found_.clear();
    auto prune = [&](std::vector<size_t>& open, float from) {
        size_t w = 0;
        for (size_t j : open)
            if (entries[j].max[axis] >= from) open[w++] = j;
        open.resize(w);
    };
    auto test = [&](const Entry& e, const std::vector<size_t>& open) {
        for (size_t j : open) {
            const Entry& o = entries[j];
            if (o.max.x < e.min.x || o.min.x > e.max.x || o.max.y < e.min.y || o.min.y > e.max.y ||
                o.max.z < e.min.z || o.min.z > e.max.z)
                continue;
            if (!mayTouch(*e.c, *o.c)) continue;
            bool eFirst = e.c->instanceId() < o.c->instanceId();
            const Entry& ea = eFirst ? e : o;
            const Entry& eb = eFirst ? o : e;
            Key key = keyOf(*ea.c, *eb.c);
            // A pair in contact whose shapes have not changed still overlaps.
            auto it = contacts_.find(key);
            Contact* known = it != contacts_.end() ? &it->second : nullptr;
            bool same = known && known->revisionA == ea.revision && known->revisionB == eb.revision &&
                        known->aFirst == eFirst;
            if (!same && !shapes::overlap(*e.shape, *o.shape)) continue;
            if (known) known->seenInStep = stamp;
            found_.push_back({key, ea.c, eb.c, ea.revision, eb.revision, eFirst, known});
        }
    };
    // Solids only meet triggers, so each keeps its own list of open intervals.
    openTriggers_.clear();
    openSolids_.clear();
    for (const Order& o : order_) {
        size_t i = o.index;
        const Entry& e = entries[i];
        prune(openTriggers_, e.min[axis]);
        test(e, openTriggers_);
        if (e.trigger) {
            prune(openSolids_, e.min[axis]);
            test(e, openSolids_);
            openTriggers_.push_back(i);
        } else {
            openSolids_.push_back(i);
        }
    }
    // Each pair is tested once; key order is the order contacts are handled in.
    std::sort(found_.begin(), found_.end(), [](const Found& a, const Found& b) { return a.key < b.key; });
    found_.erase(std::unique(found_.begin(), found_.end(), [](const Found& a, const Found& b) { return a.key == b.key; }),
                 found_.end());
}

namespace {

template <class Contact, class Found>
void remember(Contact& c, const Found& f) {
    c.revisionA = f.revisionA;
    c.revisionB = f.revisionB;
    c.aFirst = f.aFirst;
}

} // namespace

// Exits of the pairs the sweep did not find again, then enters of the new ones.
void PhysicsWorld::deliverChanges(uint64_t stamp) {
    // The contacts the sweep did not find again have ended.
    std::vector<Key> gone;
    for (auto& [key, contact] : contacts_)
        if (contact.seenInStep != stamp) gone.push_back(key);
    bool anyNew = false;
    for (const Found& f : found_)
        if (!f.known) anyNew = true;
    if (gone.empty() && !anyNew) {
        // Nothing enters or leaves (the usual frame): no callbacks, so no handles needed.
        for (const Found& f : found_) remember(*f.known, f);
        return;
    }

    // Callbacks may destroy colliders from here on: the found pairs hold handles.
    // Copies, since a callback may run another step over the working lists.
    struct Pair {
        Found found;
        Ref<Collider> a, b;
    };
    std::vector<Pair> pairs;
    pairs.reserve(found_.size());
    for (const Found& f : found_) pairs.push_back({f, Ref<Collider>(f.a), Ref<Collider>(f.b)});

    for (const Key& key : gone) {
        auto it = contacts_.find(key);
        if (it == contacts_.end()) continue;
        Ref<Collider> a(it->second.a), b(it->second.b);
        contacts_.erase(it);
        if (a && b) deliver(*a, *b, false);
        if (a && b) deliver(*b, *a, false);
    }

    for (auto& pair : pairs) {
        const Key& key = pair.found.key;
        if (auto known = contacts_.find(key); known != contacts_.end()) {
            remember(known->second, pair.found);
            continue;
        }
        Collider* a = pair.a.get();
        Collider* b = pair.b.get();
        // Earlier callbacks of this step may have removed either side.
        if (!a || !b || a->world_ != this || b->world_ != this) continue;
        Contact contact{a, b};
        remember(contact, pair.found);
        contacts_.emplace(key, contact);
        entering_ = &key;
        pendingExit_ = false;
        deliver(*a, *b, true);
        if (pair.a && pair.b) deliver(*b, *a, true);
        entering_ = nullptr;
        if (pendingExit_ && pair.a && pair.b) {
            // A side left from inside an enter callback (a trigger that fires once).
            Collider* removed = pendingRemoved_.get();
            if (pair.a && pair.b && (a != removed || pendingOwnSide_)) deliver(*a, *b, false);
            if (pair.a && pair.b && (b != removed || pendingOwnSide_)) deliver(*b, *a, false);
        }
        pendingExit_ = false;
    }
}

// The cheap tests first: the layer straight from the object, then the cached
// world bounds (one virtual call, not two).
bool PhysicsWorld::rayMayHit(const Collider& c, const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    if (!inMask(c.gameObject().layer(), layerMask) || (c.isTrigger && !hitTriggers)) return false;
    auto enter = c.world().bounds.intersectRay(ray);
    // A box entered exactly at maxDistance still passes.
    return enter && !(*enter > maxDistance);
}

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers) const {
    bool any = false;
    float best = maxDistance;
    for (Collider* c : colliders_) {
        // Passing best and not maxDistance lets the bounds test discard colliders farther than the
        // nearest hit so far.
        if (!rayMayHit(*c, ray, best, layerMask, hitTriggers)) continue;
        RaycastHit h;
        // The first hit is accepted even at exactly maxDistance; after that only a strictly nearer
        // one replaces it, so on a tie the collider earlier in the list wins. On a miss out is
        // left untouched.
        if (c->raycastWorld(ray, best, h) && (!any || h.distance < best)) {
            out = h;
            best = h.distance;
            any = true;
        }
    }
    return any;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Ray& ray, float maxDistance, int layerMask,
                                                 bool hitTriggers) const {
    std::vector<RaycastHit> hits;
    for (Collider* c : colliders_) {
        if (!rayMayHit(*c, ray, maxDistance, layerMask, hitTriggers)) continue;
        RaycastHit h;
        // Adds at most one hit per collider, and the limit stays at maxDistance so that farther
        // ones are kept.
        if (c->raycastWorld(ray, maxDistance, h)) hits.push_back(h);
    }
    // A stable sort keeps hits at equal distance in the order of colliders_.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

} // namespace rt
