sw_add_layer_test(PlatformUIViewTests LAYERS sw_uikit SOURCES Platform/UIKit/UIViewTests.cpp)
sw_add_layer_test(PlatformCALayerTests LAYERS sw_uikit SOURCES Platform/UIKit/CALayerTests.cpp)
sw_add_layer_test(PlatformUIEventTests LAYERS sw_uikit SOURCES Platform/UIKit/UIEventTests.cpp)
sw_add_layer_test(PlatformUIControlsTests LAYERS sw_display_host SOURCES Platform/UIKit/UIControlsTests.cpp)
sw_add_layer_test(PlatformUIDisplayHostTests LAYERS sw_sdl_host SOURCES Platform/UIKit/UIDisplayHostTests.cpp)
sw_add_layer_test(PlatformUIViewControllerTests LAYERS sw_display_host SOURCES Platform/UIKit/UIViewControllerTests.cpp)
sw_add_layer_test(PlatformUITableViewTests LAYERS sw_display_host SOURCES Platform/UIKit/UITableViewTests.cpp)
sw_add_layer_test(PlatformUIAlertTests LAYERS sw_display_host SOURCES Platform/UIKit/UIAlertTests.cpp)
sw_add_layer_test(PlatformUIWebViewTests LAYERS sw_uikit SOURCES Platform/UIKit/UIWebViewTests.cpp)
# The headless application's script: reading lines and running steps.
sw_add_layer_test(PlatformUIScriptTests LAYERS sw_display_host SOURCES Platform/UIKit/UIScriptTests.cpp)
sw_add_layer_test(PlatformUILookTests LAYERS sw_sdl_host SOURCES Platform/UIKit/UILookTests.cpp)
sw_add_layer_test(PlatformUIMetricsTests LAYERS sw_display_host SOURCES Platform/UIKit/UIMetricsTests.cpp)

# Opening URLs answers from the applications of the device: with the registry
# (iOS 13) and without it (iOS 6.1).
foreach(ios 13.0 6.1)
  string(REPLACE "." "_" suffix ${ios})
  sw_add_device_test(OpenURLDeviceTests_${suffix} IOS ${ios} SOURCES Platform/UIKit/OpenURLDeviceTests.cpp)
endforeach()
sw_add_layer_test(PlatformUIGenerationsTests LAYERS sw_display_host SOURCES Platform/UIKit/UIGenerationsTests.cpp)
