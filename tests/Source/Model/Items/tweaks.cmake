# Add-ons and preference bundles inside devices made with make-device's
# tweaks (DeviceTweaks.h).
sw_add_device_test(AddonListDeviceTests DEVICE_OPTIONS --tweaks SOURCES Source/Model/Items/AddonListDeviceTests.cpp)
sw_add_device_test(PreferenceBundleListDeviceTests DEVICE_OPTIONS --tweaks
  SOURCES Source/Model/Items/PreferenceBundleListDeviceTests.cpp)
