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
# Ads in the running application: a reachable network, AdMob fills and the
# other two fail, so the one banner that can come is AdMob's.
sw_add_device_test(AdRunDeviceTests APP
  DEVICE_OPTIONS --network wifi --ad-client AdColony=ready,fail,fail --ad-client MoPub=ready,fail,fail
  SOURCES Source/Ads/AdRunDeviceTests.cpp)
sw_add_device_test(AdRunOldSystemDeviceTests APP IOS 5.1 DEVICE_OPTIONS --network wifi
  SOURCES Source/Ads/AdRunOldSystemDeviceTests.cpp)
