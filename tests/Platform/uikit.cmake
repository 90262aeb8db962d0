sw_add_test(PlatformUIViewTests Platform/UIKit/UIViewTests.cpp)
sw_add_test(PlatformCALayerTests Platform/UIKit/CALayerTests.cpp)
sw_add_test(PlatformUIEventTests Platform/UIKit/UIEventTests.cpp)
