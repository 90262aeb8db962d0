# Loading the application catalogue of 1,000 applications, in the old layout
# (installation cache) and through the registry.
sw_add_device_benchmark(AppListBenchmark IOS 7.1 13.0 SOURCES Model/AppListBenchmark.cpp)
