# Reading 5,000 packages and the owners of 20,000 paths, the package tools
# timed apart from the parsing.
sw_add_device_benchmark(PackageListBenchmark IOS 13.0 SOURCES Model/PackageListBenchmark.cpp)
# Tying 5,000 packages to 2,000 add-ons, 500 preference bundles and 300
# system applications, the package tools' runs timed apart.
sw_add_device_benchmark(PackageWorkspaceBenchmark IOS 13.0 DEVICE_OPTIONS --addons 2000 --bundles 500
  SOURCES Model/PackageWorkspaceBenchmark.cpp)
