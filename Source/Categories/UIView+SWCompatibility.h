#pragma once
// Appearance proxies for views inside given containers, on every system.
// Before iOS 9 the platform takes the containers as a list of arguments,
// ending at the first nil; the system spells out ten, so classes after the
// tenth are never looked at, on any system.

#include <vector>

#include "UIKit/UIAppearance.h"

namespace UIViewSWCompatibility {

inline constexpr size_t kSWMaximumContainerClasses = 10;

// The proxy for V inside the classes (innermost first), of which only the
// first ten count.
template <class V>
UIAppearanceProxy<V> appearanceWhenContainedInInstancesOfClasses(std::vector<UIViewClass> classes) {
    if (classes.size() > kSWMaximumContainerClasses)
        classes.erase(classes.begin() + kSWMaximumContainerClasses, classes.end());
    return UIAppearanceProxy<V>::appearanceWhenContainedInInstancesOfClasses(std::move(classes));
}

}  // namespace UIViewSWCompatibility
