sw_add_layer_test(PlatformFoundationTests LAYERS sw_foundation SOURCES
  Platform/NSFoundationVersionTests.cpp
  Platform/PropertyListTests.cpp
  Platform/PlistTextFormTests.cpp
  Platform/NSFileManagerTests.cpp
  Platform/SWFileReadTests.cpp)

# The URL loader opens the transfer library at its first load: alone in its
# program, so that nothing has loaded before.
sw_add_layer_test(PlatformURLLoaderOpeningTests LAYERS sw_foundation SOURCES Platform/SWURLLoaderOpeningTests.cpp)
