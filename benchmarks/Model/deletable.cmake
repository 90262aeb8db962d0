# Listing 10,000 wallpaper files in both layouts and 2,000 preference files.
sw_add_device_benchmark(DeletableListBenchmark IOS 13.0 DEVICE_OPTIONS --populate
  SOURCES Model/DeletableListBenchmark.cpp)
