# Window speed targets (run on Qt's offscreen platform).
add_executable(ui_chart_bench ${CMAKE_CURRENT_LIST_DIR}/ui_chart_bench.cpp)
target_link_libraries(ui_chart_bench PRIVATE hkui hklogbuilder benchmark::benchmark)
