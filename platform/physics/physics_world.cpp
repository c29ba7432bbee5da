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

bool inMask(int layer, int mask) { return validLayer(layer) && (static_cast<uint32_t>(mask) >> layer & 1u); }

} // namespace

int LayerMask::getMask(std::initializer_list<int> layers) {
    uint32_t mask = 0;
    for (int l : layers) {
        if (!validLayer(l))
            throw std::invalid_argument("LayerMask::getMask: layer " + std::to_string(l) + " is outside 0..31");
        mask |= 1u << l;
    }
    return static_cast<int>(mask);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : colliders_) c->world_ = nullptr;
}

void PhysicsWorld::frameStage(FrameStage stage) {
    if (stage == FrameStage::Physics) step();
}

void PhysicsWorld::componentDestroyed(Component& component) {
    // Colliders leave in onDisable; this only catches one that never got there.
    if (auto* c = dynamic_cast<Collider*>(&component); c && c->world_ == this) remove(*c, false);
}

PhysicsWorld::Key PhysicsWorld::keyOf(const Collider& a, const Collider& b) {
    uint64_t x = a.instanceId(), y = b.instanceId();
    return x < y ? Key{x, y} : Key{y, x};
}

void PhysicsWorld::add(Collider& c) {
    if (c.world_ == this) return;
    c.world_ = this;
    c.worldIndex_ = colliders_.size();
    colliders_.push_back(&c);
}

void PhysicsWorld::remove(Collider& c, bool ownSideHearsExit) {
    if (c.world_ != this) return;
    size_t i = c.worldIndex_;
    if (i < colliders_.size() && colliders_[i] == &c) {
        colliders_[i] = colliders_.back();
        colliders_[i]->worldIndex_ = i;
        colliders_.pop_back();
    }
    c.world_ = nullptr;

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
        if (a && b && (a.get() != &c || ownSideHearsExit)) deliver(*a, *b, false);
        if (a && b && (b.get() != &c || ownSideHearsExit)) deliver(*b, *a, false);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (!validLayer(a) || !validLayer(b)) return true;
    return !(ignore_[a] >> b & 1u);
}

bool PhysicsWorld::mayTouch(const Collider& a, const Collider& b) const {
    return (a.isTrigger || b.isTrigger) && &a.gameObject() != &b.gameObject() && layersCollide(a.layer(), b.layer());
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (!validLayer(a) || !validLayer(b))
        throw std::invalid_argument("Physics::ignoreLayerCollision: layers " + std::to_string(a) + " and " +
                                    std::to_string(b) + " must be within 0..31");
    if (ignore) {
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
    std::vector<Ref<Component>> targets;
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
    struct Entry {
        Collider* c;
        shapes::Shape shape;
        Vector3 min, max;
        bool trigger;
    };
    std::vector<Entry> entries;
    entries.reserve(colliders_.size());
    Vector3 sum, sumSq;
    for (Collider* c : colliders_) {
        Entry e{c, c->worldShape(), {}, {}, c->isTrigger};
        Bounds b = shapes::boundsOf(e.shape);
        e.min = b.min();
        e.max = b.max();
        sum += b.center;
        sumSq += Vector3::scale(b.center, b.center);
        entries.push_back(e);
    }
    // Sweep along the axis the colliders spread most on (a track runs along one).
    float n = static_cast<float>(std::max<size_t>(entries.size(), 1));
    Vector3 var = sumSq / n - Vector3::scale(sum / n, sum / n);
    int axis = var.x >= var.y && var.x >= var.z ? 0 : (var.y >= var.z ? 1 : 2);
    struct Order {
        float min;
        uint64_t id;
        size_t index;
    };
    std::vector<Order> order;
    order.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) order.push_back({entries[i].min[axis], entries[i].c->instanceId(), i});
    std::sort(order.begin(), order.end(),
              [](const Order& a, const Order& b) { return a.min < b.min || (a.min == b.min && a.id < b.id); });

    // Solids only meet triggers, so each keeps its own list of open intervals.
    std::map<Key, std::pair<Ref<Collider>, Ref<Collider>>> found;
    std::vector<size_t> openTriggers, openSolids;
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
            if (!mayTouch(*e.c, *o.c) || !shapes::overlap(e.shape, o.shape)) continue;
            Collider* a = e.c->instanceId() < o.c->instanceId() ? e.c : o.c;
            Collider* b = a == e.c ? o.c : e.c;
            found.emplace(keyOf(*a, *b), std::make_pair(Ref<Collider>(a), Ref<Collider>(b)));
        }
    };
    for (const Order& o : order) {
        size_t i = o.index;
        const Entry& e = entries[i];
        prune(openTriggers, e.min[axis]);
        test(e, openTriggers);
        if (e.trigger) {
            prune(openSolids, e.min[axis]);
            test(e, openSolids);
            openTriggers.push_back(i);
        } else {
            openSolids.push_back(i);
        }
    }

    std::vector<Key> gone;
    for (auto& [key, contact] : contacts_)
        if (!found.count(key)) gone.push_back(key);
    for (const Key& key : gone) {
        auto it = contacts_.find(key);
        if (it == contacts_.end()) continue;
        Ref<Collider> a(it->second.a), b(it->second.b);
        contacts_.erase(it);
        if (a && b) deliver(*a, *b, false);
        if (a && b) deliver(*b, *a, false);
    }

    for (auto& [key, pair] : found) {
        if (contacts_.count(key)) continue;
        Collider* a = pair.first.get();
        Collider* b = pair.second.get();
        // Earlier callbacks of this step may have removed either side.
        if (!a || !b || a->world_ != this || b->world_ != this) continue;
        contacts_.emplace(key, Contact{a, b});
        entering_ = &key;
        pendingExit_ = false;
        deliver(*a, *b, true);
        if (pair.first && pair.second) deliver(*b, *a, true);
        entering_ = nullptr;
        if (pendingExit_ && pair.first && pair.second) {
            // A side left from inside an enter callback (a trigger that fires once).
            Collider* removed = pendingRemoved_.get();
            if (pair.first && pair.second && (a != removed || pendingOwnSide_)) deliver(*a, *b, false);
            if (pair.first && pair.second && (b != removed || pendingOwnSide_)) deliver(*b, *a, false);
        }
        pendingExit_ = false;
    }
}

bool PhysicsWorld::raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& out, bool hitTriggers) const {
    bool any = false;
    float best = maxDistance;
    for (Collider* c : colliders_) {
        if (!inMask(c->layer(), layerMask) || (c->isTrigger && !hitTriggers)) continue;
        auto enter = c->bounds().intersectRay(ray);
        if (!enter || *enter > best) continue;
        RaycastHit h;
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
        if (!inMask(c->layer(), layerMask) || (c->isTrigger && !hitTriggers)) continue;
        auto enter = c->bounds().intersectRay(ray);
        if (!enter || *enter > maxDistance) continue;
        RaycastHit h;
        if (c->raycastWorld(ray, maxDistance, h)) hits.push_back(h);
    }
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

} // namespace rt
