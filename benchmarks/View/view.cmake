# Searching a 1 MB log with 10,000 matches in the searchable text view: the
# full search and one step. Runs on the host (run_TextSearchBenchmark, or
# the executable itself).
add_executable(TextSearchBenchmark View/TextSearchBenchmark.cpp)
target_link_libraries(TextSearchBenchmark PRIVATE sw_source benchmark::benchmark)
add_custom_target(run_TextSearchBenchmark COMMAND $<TARGET_FILE:TextSearchBenchmark> DEPENDS TextSearchBenchmark USES_TERMINAL)
