# The event list, the event forms and today's events on the headless backend.
quillmar_test(event_list_test qm_manager screen/event_list_test.cpp)
quillmar_test(event_forms_test qm_manager screen/event_forms_test.cpp)
quillmar_test(todays_events_test qm_manager screen/todays_events_test.cpp)

# The event screens in a real terminal on a fixed day, checked against the files they leave.
if(TMUX)
  add_test(NAME terminal_events COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/terminal/events_test.sh)
  set_tests_properties(terminal_events PROPERTIES TIMEOUT 120 ENVIRONMENT
    "QUILLMAR_EXE=$<TARGET_FILE:quillmar.exe>;QUILLMAR_HLP=${QUILLMAR_HELP_FILE}")
endif()
