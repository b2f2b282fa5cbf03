# The event store timed against a plain copy of the event file.
add_executable(event_bench ${CMAKE_CURRENT_LIST_DIR}/event_bench.cpp)
target_link_libraries(event_bench PRIVATE qm_manager)
