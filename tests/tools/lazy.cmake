# The stubs of the libraries opened at their first use, where the build
# links them (x86-64).
if(TARGET sw_lazy_drawing)
  sw_add_layer_test(LazyStubsTests LAYERS sw_foundation SOURCES tools/LazyStubsTests.cpp)
  target_link_libraries(LazyStubsTests PRIVATE sw_drawing_libraries sw_text_libraries sw_database_libraries)
  target_include_directories(LazyStubsTests PRIVATE "${CMAKE_SOURCE_DIR}/tools/lazy-stubs")
endif()
