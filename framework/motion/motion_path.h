// Moves an owner object along a chain of cubic Bezier segments over a
// duration, optionally turned along the path, and calls back on arrival. The
// camera manager flies its transition camera with it.
//
// Segment 1 runs from _startAnchorPoint to _endAnchorPoint through their
// controlPoint0 handles; segment k (k >= 2) runs from anchor k-1 (its
// controlPoint1) to anchor k (its controlPoint0). A run reads the timing curve
// at elapsed / duration as progress over the whole path, each segment taking
// an equal share, and ends only when the curve reaches 1.
#pragma once
#include "framework/motion/anchor_point.h"
#include "platform/math/animation_curve.h"
#include "platform/math/math.h"
#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"
#include <array>
#include <functional>
#include <memory>
#include <string>

namespace TolvarLib {

class MotionPath : public rt::Behaviour {
public:
    // How far default handles sit from their node along each axis they use.
    static constexpr float CONTROL_POINT_DISTANCE = 0.5f;
    // Spacing of default and added nodes.
    static constexpr float DISTANCE_BETWEEN_ANCHOR = 2.0f;

    using Points = std::array<rt::Vector3, 4>;

    // Cubic Bezier evaluation over four points, t in [0, 1].
    static rt::Vector3 getPoint(const Points& points, float t);
    // Unit direction of the curve; zero where the derivative vanishes.
    static rt::Vector3 getTangent(const Points& points, float t);
    // Square to the tangent, towards world up; not normalised.
    static rt::Vector3 getNormal3D(const Points& points, float t);
    static rt::Quaternion getOrientation3D(const Points& points, float t);
    // The tangent turned a quarter turn in the x-y plane.
    static rt::Vector3 getNormal2D(const Points& points, float t);
    static rt::Quaternion getOrientation2D(const Points& points, float t);

    // Makes the default two-anchor path when there is none.
    void awake() override;

    void initializeAnchorPoints();
    void reset() { initializeAnchorPoints(); }
    // Two anchors from the owner to the target (or 2 units along x).
    void updateAnchors();
    void updateAnchorsWithTarget(rt::Vector3 target);
    // control0 and control1 are offsets from the start and the target.
    void updateAnchorsWithTarget(rt::Vector3 target, rt::Vector3 control0, rt::Vector3 control1);
    // Appends a node 2 units forward of the last, leaving it smoothly.
    void addNode();
    // Removes the last node; at least one stays.
    void removeNode();
    // Takes over path's settings and shares its anchor list; this object becomes the owner.
    void copy(const MotionPath& path);
    // Starts a run (-1: the designer's duration); a run still going is stopped
    // first. The first step happens now.
    void play(float duration, std::function<void()> onComplete = {});

    const std::string& pathName() const { return _pathName; }
    rt::Color pathColor() const { return _pathColor; }
    rt::Transform* owner() const { return _owner.get(); }
    rt::Transform* target() const { return _target.get(); }
    bool orientedToPath() const { return _orientedToPath; }
    bool returnOriginalPos() const { return _returnOriginalPos; }
    bool drawPath() const { return _drawPath; }
    bool showRelativeControlPoints() const { return _showRelativeControlPoints; }
    const rt::AnimationCurve& curve() const { return _curve; }
    float duration() const { return _duration; }
    const std::shared_ptr<AnchorPointList>& anchorPoints() const { return _anchorPoints; }
    // Taking over a list makes its anchors 0 and 1 the start and end anchors.
    void setAnchorPoints(std::shared_ptr<AnchorPointList> anchors);
    const std::shared_ptr<AnchorPoint>& startAnchorPoint() const { return _startAnchorPoint; }
    const std::shared_ptr<AnchorPoint>& endAnchorPoint() const { return _endAnchorPoint; }
    bool playing() const { return _run.running(); }

    // For paths built by code (designers set these in documents).
    void setOwner(rt::Transform* owner) { _owner = rt::Ref<rt::Transform>(owner); }
    void setTarget(rt::Transform* target) { _target = rt::Ref<rt::Transform>(target); }
    void setOrientedToPath(bool on) { _orientedToPath = on; }
    void setReturnOriginalPos(bool on) { _returnOriginalPos = on; }
    void setCurve(rt::AnimationCurve curve) { _curve = std::move(curve); }
    void setDuration(float seconds) { _duration = seconds; }

    FIELDS(_pathName, _pathColor, _owner, _target, _orientedToPath, _returnOriginalPos, _drawPath,
           _showRelativeControlPoints, _curve, _duration, _anchorPoints, _startAnchorPoint, _endAnchorPoint)

private:
    rt::Routine travel(float duration, std::function<void()> onComplete);
    void linkEnds();

    std::string _pathName = "PathName";
    rt::Color _pathColor = rt::Color(1, 0, 0, 1);
    rt::Ref<rt::Transform> _owner;
    rt::Ref<rt::Transform> _target;
    bool _orientedToPath = false;
    bool _returnOriginalPos = false;
    bool _drawPath = false;
    bool _showRelativeControlPoints = false;
    rt::AnimationCurve _curve;
    float _duration = 5.0f;
    std::shared_ptr<AnchorPointList> _anchorPoints;
    std::shared_ptr<AnchorPoint> _startAnchorPoint;
    std::shared_ptr<AnchorPoint> _endAnchorPoint;

    rt::RoutineHandle _run;
};

} // namespace TolvarLib
