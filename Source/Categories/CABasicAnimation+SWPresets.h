#pragma once
// The two animations the ring views build again and again: a shape layer's
// stroke end moving from what it shows now to a target, and a layer turning
// from its shown rotation. Neither is added to the layer: callers set speed,
// timing and repeats, then add it under their own key.

#include <memory>

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAShapeLayer.h"

namespace CABasicAnimationSWPresets {

// "strokeEnd" from the shown stroke end (0 for a layer not shown yet) to the
// target; the duration is the distance, so a whole stroke takes 1 second.
std::shared_ptr<CABasicAnimation> strokeEndAnimationForLayer(const CAShapeLayer& layer, double toStrokeEnd);

// "transform.rotation.z" from the shown rotation to the angle (radians), or
// by the angle when relative; 1 second.
std::shared_ptr<CABasicAnimation> rotationAnimationForLayer(const CALayer& layer, double toRotationAngle,
                                                            bool relativeToCurrent);

}  // namespace CABasicAnimationSWPresets
