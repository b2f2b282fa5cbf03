# The field editors: the manager's text, phone and date editors, and setup's reduced editor,
# which is linked without the manager to show that it stands on the shared core alone.
quillmar_test(entry_test qm_manager screen/entry_test.cpp)
quillmar_test(phone_test qm_manager screen/phone_test.cpp)
quillmar_test(date_entry_test qm_manager screen/date_entry_test.cpp)
quillmar_test(setup_entry_test qm_setup_entry screen/setup_entry_test.cpp)
