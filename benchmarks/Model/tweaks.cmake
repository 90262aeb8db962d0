# Listing 2,000 add-ons in three folders and 1,000 preference-bundle entries.
sw_add_device_benchmark(TweakListBenchmark IOS 13.0 DEVICE_OPTIONS --addons 2000 --bundles 1000
  SOURCES Model/TweakListBenchmark.cpp)
