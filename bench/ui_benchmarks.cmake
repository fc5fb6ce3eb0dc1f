# Window speed targets (run on Qt's offscreen platform).
add_executable(ui_chart_bench ${CMAKE_CURRENT_LIST_DIR}/ui_chart_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offscreen_bench_main.cpp)
target_link_libraries(ui_chart_bench PRIVATE hkui hklogbuilder benchmark::benchmark)

# Opening a large log in the window: time and (under /usr/bin/time) peak memory.
add_executable(ui_open_bench ${CMAKE_CURRENT_LIST_DIR}/ui_open_bench.cpp)
target_link_libraries(ui_open_bench PRIVATE hkui)

# A beacon arriving live while 999 are loaded: grid, position and chart.
add_executable(ui_live_bench ${CMAKE_CURRENT_LIST_DIR}/ui_live_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/offscreen_bench_main.cpp)
target_link_libraries(ui_live_bench PRIVATE hkui hklogbuilder benchmark::benchmark)

# A station's day through the live road: memory, CPU and file descriptors (prints figures).
add_executable(ui_day_bench ${CMAKE_CURRENT_LIST_DIR}/ui_day_bench.cpp)
target_link_libraries(ui_day_bench PRIVATE hkui hklogbuilder)

# The Trends window over an archive of a million beacons: a month, and all of it (prints figures).
add_executable(ui_trends_bench ${CMAKE_CURRENT_LIST_DIR}/ui_trends_bench.cpp)
target_link_libraries(ui_trends_bench PRIVATE hkui hklogbuilder)
