# The advertising layer: scheduler and providers, the network checks, the
# adapters over the simulated clients, the ad controller in a window.
sw_add_test(SWAdSchedulerTests Source/Ads/SWAdSchedulerTests.cpp)
sw_add_test(SWAdNetworkChecksTests Source/Ads/SWAdNetworkChecksTests.cpp)
sw_add_test(SWAdAdaptersTests Source/Ads/SWAdAdaptersTests.cpp)
sw_add_test(SWAdControllerTests Source/Ads/SWAdControllerTests.cpp)
