#include "Categories/CABasicAnimation+SWPresets.h"

#include <cmath>
#include <variant>

namespace CABasicAnimationSWPresets {

namespace {

// The number a layer shows under the key path now; 0 before its first
// display, when it shows nothing yet.
double shownNumber(const CALayer& layer, const char* keyPath) {
    auto shown = layer.presentationLayer();
    if (!shown) return 0;
    auto value = shown->valueForKeyPath(keyPath);
    const double* number = std::get_if<double>(&value);
    return number ? *number : 0;
}

}  // namespace

std::shared_ptr<CABasicAnimation> strokeEndAnimationForLayer(const CAShapeLayer& layer, double toStrokeEnd) {
    double from = shownNumber(layer, "strokeEnd");
    auto animation = CABasicAnimation::animationWithKeyPath("strokeEnd");
    animation->setFromValue(from);
    animation->setToValue(toStrokeEnd);
    animation->setDuration(std::fabs(toStrokeEnd - from));
    return animation;
}

std::shared_ptr<CABasicAnimation> rotationAnimationForLayer(const CALayer& layer, double toRotationAngle,
                                                            bool relativeToCurrent) {
    double from = shownNumber(layer, "transform.rotation.z");
    auto animation = CABasicAnimation::animationWithKeyPath("transform.rotation.z");
    animation->setFromValue(from);
    animation->setToValue(relativeToCurrent ? from + toRotationAngle : toRotationAngle);
    animation->setDuration(1);
    return animation;
}

}  // namespace CABasicAnimationSWPresets
