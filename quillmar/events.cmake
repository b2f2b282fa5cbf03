# The event store and the confirmation window shared by every deletion.
target_sources(qm_manager PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/check_delete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/event_store.cpp
)
