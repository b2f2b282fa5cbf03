# The field editors. Their shared core is a library of its own so that setup, which has its own
# reduced editor, links it without the manager.
add_library(qm_field_editor STATIC field_editor.cpp)
target_link_libraries(qm_field_editor PUBLIC qm_pop qm_core)

target_sources(qm_manager PRIVATE date_entry.cpp entry.cpp phone.cpp)
target_link_libraries(qm_manager PUBLIC qm_field_editor)

# setup's editor, built here until setup has a build of its own.
add_library(qm_setup_entry STATIC ${PROJECT_SOURCE_DIR}/setup/entry.cpp)
target_link_libraries(qm_setup_entry PUBLIC qm_field_editor)
