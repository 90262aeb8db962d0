# Drawing a window of 20 labelled rows at 375 x 667 points, scale 2, and a
# grouped table of 500 rows scrolled from top to bottom under a navigation bar
# (blurred by it from iOS 7), and an alert over
# the rows with the screen blurred behind it, and a screen of controls drawn
# afresh each frame, each on iOS 6, iOS 8 and iOS 13 dark: the time per frame
# and the memory. Runs on the host
# (run_WindowRenderBenchmark, or the executable itself).
add_executable(WindowRenderBenchmark UIKit/WindowRenderBenchmark.cpp)
target_link_libraries(WindowRenderBenchmark PRIVATE sw_display_host benchmark::benchmark)
add_custom_target(run_WindowRenderBenchmark COMMAND $<TARGET_FILE:WindowRenderBenchmark> DEPENDS WindowRenderBenchmark USES_TERMINAL)

# Decoding the character references of pages of 1 to 4 MiB that are mostly
# "&", alone and as a web view shows the page. Runs on the host
# (run_WebPageBenchmark, or the executable itself).
add_executable(WebPageBenchmark UIKit/WebPageBenchmark.cpp)
target_link_libraries(WebPageBenchmark PRIVATE sw_display_host benchmark::benchmark)
add_custom_target(run_WebPageBenchmark COMMAND $<TARGET_FILE:WebPageBenchmark> DEPENDS WebPageBenchmark USES_TERMINAL)

# Laying out texts of 64 Ki to 4 Mi characters (one line of words, line
# breaks, one word) as text views and labels do: the time per character.
# Runs on the host (run_TextLayoutBenchmark, or the executable itself).
add_executable(TextLayoutBenchmark UIKit/TextLayoutBenchmark.cpp)
target_link_libraries(TextLayoutBenchmark PRIVATE sw_uikit benchmark::benchmark)
add_custom_target(run_TextLayoutBenchmark COMMAND $<TARGET_FILE:TextLayoutBenchmark> DEPENDS TextLayoutBenchmark USES_TERMINAL)
