# add_program_with_settings(NAME SOURCES ... LIBRARIES ...)
#
# NAME is the program file (quillmar.exe, quilnote.exe), whose settings block must sit at the
# offset that the table of slots (core/settings_slots.h) gives it. The program is linked twice:
# the first link (NAME_stage1) shows where the block's filler starts, settings_check writes a
# linker script with the filler sized to reach the offset, and the second link is the program.
# After the build, settings_check reads the program file and fails the build unless every
# shipped value stands at its offset.
function(add_program_with_settings name)
  cmake_parse_arguments(PROGRAM "" "" "SOURCES;LIBRARIES" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/${name}_settings)
  set(template ${PROJECT_SOURCE_DIR}/cmake/settings_block.ld)
  file(READ ${template} script)
  file(WRITE ${gen}/stage1.ld "qm_settings_pad_size = 1;\n${script}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})

  add_library(${name}_objects OBJECT ${PROGRAM_SOURCES})
  target_link_libraries(${name}_objects PUBLIC ${PROGRAM_LIBRARIES})

  add_executable(${name}_stage1 $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name}_stage1 PRIVATE ${PROGRAM_LIBRARIES})
  target_link_options(${name}_stage1 PRIVATE -Wl,-T,${gen}/stage1.ld)

  add_custom_command(
    OUTPUT ${gen}/final.ld
    COMMAND settings_check pad ${name} $<TARGET_FILE:${name}_stage1> ${template} ${gen}/final.ld
    DEPENDS ${name}_stage1 settings_check ${template}
    COMMENT "Sizing the settings block filler of ${name}")
  add_custom_target(${name}_layout DEPENDS ${gen}/final.ld)

  add_executable(${name} $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name} PRIVATE ${PROGRAM_LIBRARIES})
  target_link_options(${name} PRIVATE -Wl,-T,${gen}/final.ld)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${gen}/final.ld)
  add_dependencies(${name} ${name}_layout)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND settings_check verify ${name} $<TARGET_FILE:${name}>
    COMMENT "Checking the settings block of ${name}")
endfunction()
