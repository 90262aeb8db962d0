sw_add_layer_test(PlatformFoundationTests LAYERS sw_foundation SOURCES
  Platform/NSFoundationVersionTests.cpp
  Platform/PropertyListTests.cpp
  Platform/PlistTextFormTests.cpp
  Platform/NSFileManagerTests.cpp
  Platform/SWFileReadTests.cpp)
