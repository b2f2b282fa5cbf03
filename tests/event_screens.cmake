# The event list, the event forms and today's events on the headless backend.
quillmar_test(event_list_test qm_manager screen/event_list_test.cpp)
quillmar_test(event_forms_test qm_manager screen/event_forms_test.cpp)
quillmar_test(todays_events_test qm_manager screen/todays_events_test.cpp)
