sw_add_layer_test(ToolUsageTests LAYERS sw_foundation SOURCES tools/ToolUsageTests.cpp)
add_dependencies(ToolUsageTests make-device ui-gallery)
target_compile_definitions(ToolUsageTests PRIVATE SW_MAKE_DEVICE="$<TARGET_FILE:make-device>"
                                                  SW_UI_GALLERY="$<TARGET_FILE:ui-gallery>"
                                                  SW_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
