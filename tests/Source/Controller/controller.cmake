# The tab frame and its root screens, in a window on the manual clock.
sw_add_test(SWTabFrameTests Source/Controller/SWTabFrameTests.cpp)
