sw_add_test(UIColorAdditionsTests Source/Categories/UIColorAdditionsTests.cpp)
sw_add_test(ThemingCategoriesTests Source/Categories/ThemingCategoriesTests.cpp)
# The compatibility categories of the view layer, build by build.
sw_add_test(ViewCompatibilityTests Source/Categories/ViewCompatibilityTests.cpp)
