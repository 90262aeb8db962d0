sw_add_test(PlatformFoundationTests
  Platform/NSFoundationVersionTests.cpp
  Platform/PropertyListTests.cpp
  Platform/PlistTextFormTests.cpp
  Platform/NSFileManagerTests.cpp
  Platform/SWFileReadTests.cpp)
