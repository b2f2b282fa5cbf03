# The contact screens on the headless backend: browser, add form and company pick list.
quillmar_test(browser_test qm_manager screen/browser_test.cpp)
quillmar_test(contact_form_test qm_manager screen/contact_form_test.cpp)
quillmar_test(pick_list_test qm_manager screen/pick_list_test.cpp)

# The contact screens in a real terminal, checked against the files they leave.
if(TMUX)
  add_test(NAME terminal_contacts COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/terminal/contacts_test.sh)
  set_tests_properties(terminal_contacts PROPERTIES TIMEOUT 120 ENVIRONMENT
    "QUILLMAR_EXE=$<TARGET_FILE:quillmar.exe>;QUILLMAR_HLP=${QUILLMAR_HELP_FILE}")
endif()
