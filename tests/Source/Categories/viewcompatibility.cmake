# The compatibility categories of the view layer, build by build.
sw_add_test(ViewCompatibilityTests Source/Categories/ViewCompatibilityTests.cpp)
