# What a desktop installation and the Debian package add to the program's own files
# (cmake/Install.cmake):
#
#   <prefix>/share/metainfo/com.vendrolux.quillora.metainfo.xml   always
#   and with -DQUILLORA_PACKAGE=ON (what tools/package.sh configures):
#   <prefix>/share/icons/hicolor/<N>x<N>/apps/quillora.png        N = 16 ... 256, from resources/icons
#   <prefix>/share/man/man1/quillora.1.gz                         English, from the --help text
#   <prefix>/share/man/zh_CN/man1/quillora.1.gz                   Chinese, from the --help text
#   <prefix>/share/doc/quillora/copyright, changelog.gz
#   and `cpack` in the build folder makes quillora_<version>_<arch>.deb.
#
# The version is the project's (CMakeLists.txt); QUILLORA_RELEASE_DATE is set beside it.
# Include this file after cmake/Install.cmake.

set(QUILLORA_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}/../packaging")
set(QUILLORA_HOMEPAGE "https://www.vendrolux.com/quillora/" CACHE STRING "The program's web page")
set(QUILLORA_SCREENSHOT_URL "${QUILLORA_HOMEPAGE}screenshot.png"
    CACHE STRING "Where packaging/screenshot.png is published, for software centres")
set(QUILLORA_MAINTAINER "Vendrolux <quillora@vendrolux.com>" CACHE STRING "The Debian package's maintainer")
option(QUILLORA_PACKAGE "Make the PNG icons, man pages and Debian files, and let cpack build the .deb" OFF)

configure_file("${QUILLORA_PACKAGING_DIR}/com.vendrolux.quillora.metainfo.xml.in"
               "${CMAKE_BINARY_DIR}/packaging/com.vendrolux.quillora.metainfo.xml" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/packaging/com.vendrolux.quillora.metainfo.xml" DESTINATION share/metainfo)

if(NOT QUILLORA_PACKAGE)
  return()
endif()

set(out "${CMAKE_BINARY_DIR}/packaging")

# PNG icons for menus that want them: the 16-pixel design up to 24 pixels, the full one above.
find_program(RSVG_CONVERT rsvg-convert REQUIRED) # librsvg2-bin
set(png_icons)
foreach(size 16 22 24 32 48 64 128 256)
  if(size LESS_EQUAL 24)
    set(svg "${QUILLORA_RESOURCES_DIR}/icons/quillora-16.svg")
  else()
    set(svg "${QUILLORA_RESOURCES_DIR}/icons/quillora.svg")
  endif()
  set(png "${out}/icons/${size}x${size}/quillora.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}/icons/${size}x${size}"
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --keep-aspect-ratio --output "${png}" "${svg}"
    DEPENDS "${svg}"
    COMMENT "Rendering the ${size}x${size} icon"
    VERBATIM)
  list(APPEND png_icons "${png}")
  install(FILES "${png}" DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(quillora_png_icons ALL DEPENDS ${png_icons})

# Man pages from the text that --help prints: a small program prints it in either language.
add_executable(quillora_print_help "${QUILLORA_PACKAGING_DIR}/print_help.cpp")
target_link_libraries(quillora_print_help PRIVATE quillora_app)
set(man_pages)
foreach(language en zh_CN)
  set(page "${out}/man/${language}/quillora.1.gz")
  add_custom_command(
    OUTPUT "${page}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}/man/${language}"
    COMMAND ${CMAKE_COMMAND} -DHELP_TOOL=$<TARGET_FILE:quillora_print_help> -DLANGUAGE=${language}
            -DVERSION=${PROJECT_VERSION} -DPREFIX=/usr -DOUTPUT=${page} -P "${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake"
    DEPENDS quillora_print_help "${CMAKE_CURRENT_LIST_DIR}/ManPage.cmake"
    COMMENT "Making the ${language} man page from the help text"
    VERBATIM)
  list(APPEND man_pages "${page}")
endforeach()
add_custom_target(quillora_man_pages ALL DEPENDS ${man_pages})
install(FILES "${out}/man/en/quillora.1.gz" DESTINATION share/man/man1)
install(FILES "${out}/man/zh_CN/quillora.1.gz" DESTINATION share/man/zh_CN/man1)

# The program stripped as Debian strips programs: no symbols, no compiler notes.
find_program(QUILLORA_STRIP NAMES strip REQUIRED)
install(CODE "execute_process(COMMAND \"${QUILLORA_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILLORA_INSTALL_DIR}/quillora\"
                              COMMAND_ERROR_IS_FATAL ANY)")

# lintian takes the effect files for documents; they are the program's data (see the overrides).
install(FILES "${QUILLORA_PACKAGING_DIR}/lintian-overrides" DESTINATION share/lintian/overrides RENAME quillora)

# Debian's documentation files: the copyright statement and a changelog of this version.
execute_process(COMMAND date -u -R -d "${QUILLORA_RELEASE_DATE} 00:00:00" OUTPUT_VARIABLE QUILLORA_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file("${QUILLORA_PACKAGING_DIR}/changelog.in" "${out}/changelog" @ONLY)
add_custom_command(
  OUTPUT "${out}/changelog.gz"
  COMMAND gzip -9 -n -f -k "${out}/changelog"
  DEPENDS "${out}/changelog"
  VERBATIM)
add_custom_target(quillora_changelog ALL DEPENDS "${out}/changelog.gz")
install(FILES "${QUILLORA_PACKAGING_DIR}/copyright" "${out}/changelog.gz" DESTINATION share/doc/quillora)

# The .deb: files under /usr, run-time dependencies found by dpkg-shlibdeps from the program,
# plus the faces the window asks for and Qt's own strings in Chinese.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "source editor for web pages with a Chinese interface")
# Debian's description lines: at most 80 characters each.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Quillora is a source editor for web pages (HTML, ASP, CSS) with a Chinese\n"
  "user interface. A page is built mostly by inserting ready-made fragments:\n"
  "tags, character references, SQL skeletons and script blocks from toolbar\n"
  "buttons and menus, insert dialogs for links, images, media, forms and\n"
  "scripts, reference lists and a library of page effects. A live preview shows\n"
  "the page as it changes. Documents are GB18030 or UTF-8 text, saved byte for\n"
  "byte.")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # quillora_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUILLORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUILLORA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libqt6svg6: the SVG icon engine and image plug-ins that draw the toolbar pictures, loaded at run
# time, so not among the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, fonts-arphic-ukai, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
