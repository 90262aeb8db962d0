# The advertising layer: scheduler and providers, the network checks, the
# adapters over the simulated clients, the ad controller in a window.
sw_add_test(SWAdSchedulerTests Source/Ads/SWAdSchedulerTests.cpp)
sw_add_test(SWAdNetworkChecksTests Source/Ads/SWAdNetworkChecksTests.cpp)
sw_add_test(SWAdAdaptersTests Source/Ads/SWAdAdaptersTests.cpp)
sw_add_test(SWAdControllerTests Source/Ads/SWAdControllerTests.cpp)
# The priority list from a local HTTPS server inside the device.
sw_add_device_test(AdPriorityDeviceTests SOURCES Source/Ads/AdPriorityDeviceTests.cpp)
# The stand-ins read what make-device wrote into the image.
sw_add_device_test(AdStandInsDeviceTests
  DEVICE_OPTIONS --network cellular --carrier 310:us --time-zone Europe/Berlin
                 --ad-client MoPub=raise,fill,fill --ad-client AdColony=ready,silent,expired,2
  SOURCES Source/Ads/AdStandInsDeviceTests.cpp)
