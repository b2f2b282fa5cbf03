# The event store and the shared Y/N window.
quillmar_test(event_store_test qm_manager unit/event_store_test.cpp)
quillmar_test(check_delete_test qm_manager screen/check_delete_test.cpp)
