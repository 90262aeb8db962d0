# Searching a 1 MB log with 10,000 matches in the searchable text view: the
# full search and one step. Runs on the host (run_TextSearchBenchmark, or
# the executable itself).
add_executable(TextSearchBenchmark View/TextSearchBenchmark.cpp)
target_link_libraries(TextSearchBenchmark PRIVATE sw_source sw_benchmark_profile benchmark::benchmark)
add_custom_target(run_TextSearchBenchmark COMMAND $<TARGET_FILE:TextSearchBenchmark> DEPENDS TextSearchBenchmark USES_TERMINAL)

# Listing a themes folder of 10,000 theme folders, and of 100 theme files of
# the largest size read.
sw_add_device_benchmark(ThemeListBenchmark IOS 13.0
  SOURCES View/ThemeListBenchmark.cpp)

# Opening a run's log in the log viewer: on its preview, and the whole file
# as the viewer reads it, for an ordinary log, one longer than the viewer
# shows, and logs given with --log FILE. Runs on the host
# (run_LogViewerBenchmark, or the executable itself).
add_executable(LogViewerBenchmark View/LogViewerBenchmark.cpp)
target_link_libraries(LogViewerBenchmark PRIVATE sw_source sw_benchmark_profile benchmark::benchmark)
add_custom_target(run_LogViewerBenchmark COMMAND $<TARGET_FILE:LogViewerBenchmark> DEPENDS LogViewerBenchmark USES_TERMINAL)
