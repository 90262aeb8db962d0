sw_add_test(SWImagePreviewControllerTests Source/Controller/SWImagePreviewControllerTests.cpp)
# The image tools on pretend devices of each kind.
sw_add_test(SWImageToolsViewControllerTests Source/Controller/SWImageToolsViewControllerTests.cpp)
