# The contact store's operations on families of 1,000, 10,000 and 70,000 contacts, beside a copy
# of the contact file with cp.
add_executable(contact_bench ${CMAKE_CURRENT_SOURCE_DIR}/contact_bench.cpp)
target_link_libraries(contact_bench PRIVATE qm_manager)
