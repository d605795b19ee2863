# Installation layout and the effects library beside built programs.
#
#   <prefix>/lib/quillora/quillora        the program
#   <prefix>/lib/quillora/dat/...         its effects library (found beside the resolved executable)
#   <prefix>/bin/quillora                 symbolic link to ../lib/quillora/quillora
#   <prefix>/share/applications/quillora.desktop
#   <prefix>/share/icons/hicolor/scalable/apps/quillora.svg
#
# cmake/Package.cmake adds the AppStream metainfo and, for the Debian package, PNG icons, man
# pages and Debian's documentation files.
#
# Include this file after the `quillora` target has been defined.

get_filename_component(QUILLORA_DAT_DIR "${CMAKE_CURRENT_LIST_DIR}/../dat" ABSOLUTE)
get_filename_component(QUILLORA_RESOURCES_DIR "${CMAKE_CURRENT_LIST_DIR}/../resources" ABSOLUTE)

# Copies dat/ next to the executable of `target` whenever a library file
# changes, so a program or test run from the build tree finds its effects.
# The copy is replaced as a whole: files removed from dat/ go from it too.
function(quillora_copy_dat target)
  file(GLOB_RECURSE dat_files CONFIGURE_DEPENDS "${QUILLORA_DAT_DIR}/*")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_dat.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "$<TARGET_FILE_DIR:${target}>/dat"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${QUILLORA_DAT_DIR}" "$<TARGET_FILE_DIR:${target}>/dat"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${dat_files}
    COMMENT "Copying the effects library beside ${target}"
    VERBATIM)
  add_custom_target(${target}_dat DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_dat)
endfunction()

set(QUILLORA_INSTALL_DIR lib/quillora)

if(TARGET quillora)
  install(TARGETS quillora RUNTIME DESTINATION ${QUILLORA_INSTALL_DIR})
else()
  # Target defined after this file was included: install its built file.
  install(PROGRAMS "$<TARGET_FILE:quillora>" DESTINATION ${QUILLORA_INSTALL_DIR})
endif()

install(DIRECTORY "${QUILLORA_DAT_DIR}/" DESTINATION ${QUILLORA_INSTALL_DIR}/dat)

# bin/quillora -> ../lib/quillora/quillora (relative, so the tree can move).
install(CODE [[
  set(bin_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(MAKE_DIRECTORY "${bin_dir}")
  file(REMOVE "${bin_dir}/quillora")
  file(CREATE_LINK "../lib/quillora/quillora" "${bin_dir}/quillora" SYMBOLIC)
  message(STATUS "Installing: ${bin_dir}/quillora -> ../lib/quillora/quillora")
]])

install(FILES "${QUILLORA_RESOURCES_DIR}/quillora.desktop" DESTINATION share/applications)
install(FILES "${QUILLORA_RESOURCES_DIR}/icons/quillora.svg" DESTINATION share/icons/hicolor/scalable/apps)
