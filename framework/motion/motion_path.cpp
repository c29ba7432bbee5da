/*
 * Flies an owner transform along Bezier segments with a coroutine. Anchors come from a document,
 * the default pair in awake, the updateAnchors family or another path through copy;
 * setAnchorPoints and linkEnds then tie the start and end anchors to nodes of the list. play
 * starts travel, which steps once per frame, evaluates the static curve functions and moves the
 * owner. Anchor nodes are shared pointers, so an edit made through the list, an end anchor or a
 * path sharing the list is seen by all of them.
 */
#include "framework/motion/motion_path.h"

#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/log/log.h"
#include "platform/math/mathf.h"
#include "platform/runtime/runtime.h"
#include <stdexcept>
#include <string>

namespace TolvarLib {

RT_REGISTER_COMPONENT(MotionPath)

using rt::Quaternion;
using rt::Vector3;

// Weights the four points with the cubic Bernstein polynomials, which sum to 1. At t = 0.5 the
// weights are 0.125, 0.375, 0.375 and 0.125; at t = 0 and t = 1 the result is p[0] and p[3].
Vector3 MotionPath::getPoint(const Points& p, float t) {
    float u = 1.0f - t;
    return p[0] * (u * u * u) + p[1] * (3.0f * u * u * t) + p[2] * (3.0f * u * t * t) + p[3] * (t * t * t);
}

Vector3 MotionPath::getTangent(const Points& p, float t) {
    float u = 1.0f - t;
    // This is the curve's derivative without its constant factor 3, which normalising would cancel
    // anyway. With u = 1 - t, the p[1] weight u*u - 2ut is written as 3u*u - 2u.
    Vector3 d = p[0] * (-u * u) + p[1] * (3.0f * u * u - 2.0f * u) + p[2] * (2.0f * t - 3.0f * t * t) + p[3] * (t * t);
    return d.normalized();
}

Vector3 MotionPath::getNormal3D(const Points& p, float t) {
    Vector3 tangent = getTangent(p, t);
    // The double cross product leaves the part of world up that is square to the tangent. Its
    // length shrinks as the path gets steeper and is zero on a vertical tangent.
    return Vector3::cross(tangent, Vector3::cross(Vector3::up(), tangent));
}

Quaternion MotionPath::getOrientation3D(const Points& p, float t) {
    return Quaternion::lookRotation(getTangent(p, t), getNormal3D(p, t));
}

Vector3 MotionPath::getNormal2D(const Points& p, float t) {
    Vector3 tangent = getTangent(p, t);
    return {-tangent.y, tangent.x, 0.0f};
}

Quaternion MotionPath::getOrientation2D(const Points& p, float t) {
    return Quaternion::lookRotation(getTangent(p, t), getNormal2D(p, t));
}

void MotionPath::awake() {
    if (!_anchorPoints) {
        _anchorPoints = std::make_shared<AnchorPointList>();
        // These defaults sit at the world origin and 2 units along x, whatever the owner's
        // position; updateAnchors is the one that starts from the owner.
        _anchorPoints->push_back(std::make_shared<AnchorPoint>(AnchorPoint::zero()));
        _anchorPoints->push_back(std::make_shared<AnchorPoint>(Vector3(DISTANCE_BETWEEN_ANCHOR, 0, 0),
                                                               Quaternion::identity(), Vector3::zero(),
                                                               Vector3::zero()));
    }
    linkEnds();
}

void MotionPath::linkEnds() {
    // A designer's list may hold a single node; the start and end then stay as they were.
    if (_anchorPoints && _anchorPoints->size() >= 1) _startAnchorPoint = (*_anchorPoints)[0];
    // The end is anchor 1 and not the last one, since travel uses the start and end anchors for
    // the first segment.
    if (_anchorPoints && _anchorPoints->size() >= 2) _endAnchorPoint = (*_anchorPoints)[1];
}

void MotionPath::setAnchorPoints(std::shared_ptr<AnchorPointList> anchors) {
    _anchorPoints = std::move(anchors);
    linkEnds();
}

void MotionPath::initializeAnchorPoints() {
    // An existing list with at least one anchor is left as it is, so designer data survives a
    // reset.
    if (!_anchorPoints || _anchorPoints->empty()) updateAnchors();
}

void MotionPath::updateAnchors() {
    // With no owner the path starts at the world origin.
    Vector3 s = _owner ? _owner->position() : Vector3::zero();
    Vector3 e = _target ? _target->position() : s + Vector3(DISTANCE_BETWEEN_ANCHOR, 0, 0);
    updateAnchorsWithTarget(e);
}

void MotionPath::updateAnchorsWithTarget(Vector3 target) {
    Vector3 s = _owner ? _owner->position() : Vector3::zero();
    auto first = std::make_shared<AnchorPoint>(s, Quaternion::identity(),
                                               s + Vector3(CONTROL_POINT_DISTANCE, CONTROL_POINT_DISTANCE, 0));
    // The handles lean towards each other in x and both rise in y. From (0, 0, 0) to (2, 0, 0)
    // they are (0.5, 0.5, 0) and (1.5, 0.5, 0), which makes a low arch.
    auto second = std::make_shared<AnchorPoint>(target, Quaternion::identity(),
                                                target + Vector3(-CONTROL_POINT_DISTANCE, CONTROL_POINT_DISTANCE, 0));
    setAnchorPoints(std::make_shared<AnchorPointList>(AnchorPointList{first, second}));
}

void MotionPath::updateAnchorsWithTarget(Vector3 target, Vector3 control0, Vector3 control1) {
    Vector3 s = _owner ? _owner->position() : Vector3::zero();
    auto first = std::make_shared<AnchorPoint>(s, Quaternion::identity(), s + control0);
    auto second = std::make_shared<AnchorPoint>(target, Quaternion::identity(), target + control1);
    setAnchorPoints(std::make_shared<AnchorPointList>(AnchorPointList{first, second}));
}

void MotionPath::addNode() {
    if (!_anchorPoints || _anchorPoints->empty())
        throw std::out_of_range("[MotionPath::addNode] the path has no anchor to add a node after");
    std::shared_ptr<AnchorPoint> last = _anchorPoints->back();
    _endAnchorPoint = last;
    Vector3 b = last->controlPoint0 - last->position;
    // The outgoing handle mirrors the incoming one through the anchor, so the direction does not
    // break there. An anchor at (2, 0, 0) with incoming handle (1.5, 0.5, 0) has b = (-0.5, 0.5,
    // 0) and gets the outgoing handle (2.5, -0.5, 0).
    last->controlPoint1 = last->position - b;
    Vector3 n = last->position + Vector3::forward() * DISTANCE_BETWEEN_ANCHOR;
    auto node = std::make_shared<AnchorPoint>(n, Quaternion::identity(), Vector3(n.x - b.x, n.y - b.y, n.z + b.z));
    _anchorPoints->push_back(node);
    _endAnchorPoint = node;
}

void MotionPath::removeNode() {
    if (!_anchorPoints || _anchorPoints->size() <= 1)
        throw std::out_of_range("[MotionPath::removeNode] the path must keep at least one anchor");
    // A list shared through copy() shrinks for the other paths as well.
    _anchorPoints->pop_back();
    _endAnchorPoint = _anchorPoints->back();
    // The new last anchor has no segment leaving it, so its outgoing handle is cleared; addNode
    // computes it afresh.
    _endAnchorPoint->controlPoint1 = Vector3::zero();
}

void MotionPath::copy(const MotionPath& path) {
    _pathColor = path._pathColor;
    _target = path._target;
    _orientedToPath = path._orientedToPath;
    _drawPath = path._drawPath;
    _curve = path._curve;
    _duration = path._duration;
    _showRelativeControlPoints = path._showRelativeControlPoints;
    _anchorPoints = path._anchorPoints;  // shared on purpose: edits to one path show in the other
    _owner = rt::Ref<rt::Transform>(&transform());
    linkEnds();
}

void MotionPath::play(float duration, std::function<void()> onComplete) {
    // The duration given is stored, so play(3) followed by play(-1) runs for 3 seconds again.
    if (duration == -1.0f) duration = _duration;
    _duration = duration;
    // Without this two coroutines would move the same owner by turns.
    _run.stop();
    _run = rt::startRoutine(*this, travel(_duration, std::move(onComplete)));
}

rt::Routine MotionPath::travel(float duration, std::function<void()> onComplete) {
    if (!_owner) {
        rt::Log::info("");
        co_return;
    }
    // Taken before the first step moves the owner, for the optional return at the end.
    const Vector3 originalPosition = _owner->position();
    const Quaternion originalRotation = _owner->rotation();
    const size_t n = _anchorPoints ? _anchorPoints->size() : 0;
    if (n < 2 || !_startAnchorPoint || !_endAnchorPoint)
        throw std::out_of_range("[MotionPath::travel] '" + gameObject().name() + "' needs at least two anchors, it has " +
                                std::to_string(n));
    // Time runs on across segments and is not reset, because the curve gives progress over the
    // whole path.
    float elapsed = 0;
    const float share = 1.0f / static_cast<float>(n - 1);

    for (size_t k = 1; k < n; ++k) {
        // The segment's points are copied now: later edits only reach segments not yet begun.
        Points points;
        if (k == 1) {
            points = {_startAnchorPoint->position, _startAnchorPoint->controlPoint0, _endAnchorPoint->controlPoint0,
                      _endAnchorPoint->position};
        } else {
            // The list may have been edited while the coroutine was waiting for a frame, so its
            // size is checked again before each later segment.
            if (!_anchorPoints || _anchorPoints->size() <= k)
                throw std::out_of_range("[MotionPath::travel] anchor " + std::to_string(k) + " of '" +
                                        gameObject().name() + "' was removed during the run");
            const AnchorPoint& a = *(*_anchorPoints)[k - 1];
            const AnchorPoint& b = *(*_anchorPoints)[k];
            points = {a.position, a.controlPoint1, b.controlPoint0, b.position};
        }
        const float offset = share * static_cast<float>(k - 1);
        while (true) {
            if (!_owner) co_return;  // the owner was destroyed on the way
            elapsed += rt::Time::deltaTime();
            float progress = _curve.evaluate(elapsed / duration);
            // Turns progress over the path into a position within this segment. With three anchors
            // share is 0.5, so in the second segment offset is 0.5 and a progress of 0.75 gives t
            // = 0.5.
            float t = rt::mathf::inverseLerp(offset, offset + share, progress);
            Vector3 point = getPoint(points, t);
            _owner->setPosition(point);
            if (_orientedToPath) _owner->setRotation(getOrientation3D(points, t));
            // Arrival is judged by distance to the segment's last point, not by elapsed time. The
            // negated comparison also leaves the loop when the distance is NaN. The next segment
            // then takes its first step without waiting for a frame.
            if (!(Vector3::distance(point, points[3]) > rt::kEpsilon)) break;
            co_await rt::nextFrame();
        }
    }

    // The callback runs on arrival, before the half-second pause and the jump back to the original
    // place.
    if (onComplete) onComplete();
    if (_returnOriginalPos) {
        co_await rt::waitSeconds(0.5f);
        // The owner may have been destroyed during the pause.
        if (_owner) _owner->setPositionAndRotation(originalPosition, originalRotation);
    }
}

} // namespace TolvarLib
