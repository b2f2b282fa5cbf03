# The contact store on a private drive.
quillmar_test(contact_store_test qm_manager unit/contact_store_test.cpp)
