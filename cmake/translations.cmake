# The program's messages in other languages. Each po/LANG.po is made by
# msgfmt, at build time, into the catalog that gettext reads,
# LOCALEDIR/LANG/LC_MESSAGES/hwkref.mo, in the build tree (where the program
# finds it beside itself, under share/locale where LOCALEDIR is an absolute
# path) and where the program is installed.
# Windows has no gettext: there the Japanese catalog is compiled into the
# program. The target `update-po` extracts the marked messages from the
# sources into po/hwkref.pot again and merges them into each po/LANG.po.
# Included after the platform library is defined.

set(HWKREF_LANGUAGES ja)
# The sources that messages are marked in, with N_, as xgettext takes them.
file(GLOB HWKREF_MESSAGE_SOURCES RELATIVE ${PROJECT_SOURCE_DIR}
  CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/filter/*.cpp
  ${PROJECT_SOURCE_DIR}/textstream/*.cpp ${PROJECT_SOURCE_DIR}/platform/*.cpp
  ${PROJECT_SOURCE_DIR}/platform/*/*.cpp)
list(SORT HWKREF_MESSAGE_SOURCES)

find_program(MSGFMT msgfmt)
find_program(XGETTEXT xgettext)
find_program(MSGMERGE msgmerge)
set(HWKREF_TRANSLATED OFF)
if(MSGFMT)
  set(HWKREF_TRANSLATED ON)
  set(catalogs)
  foreach(language IN LISTS HWKREF_LANGUAGES)
    set(folder ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
    set(built ${HWKREF_BUILD_LOCALE_FOLDER}/${language}/LC_MESSAGES)
    set(catalog ${CMAKE_BINARY_DIR}/${built}/${PROJECT_NAME}.mo)
    # msgfmt writes the same bytes from the same .po on any machine: the
    # numbers little-endian, whatever the build machine's order.
    add_custom_command(OUTPUT ${catalog}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/${built}
      COMMAND ${MSGFMT} --check --endianness=little -o ${catalog}
              ${PROJECT_SOURCE_DIR}/po/${language}.po
      DEPENDS po/${language}.po VERBATIM)
    list(APPEND catalogs ${catalog})
    if(NOT WIN32)
      install(FILES ${catalog} DESTINATION ${folder})
    endif()
  endforeach()
  add_custom_target(catalogs ALL DEPENDS ${catalogs})
else()
  message(WARNING "msgfmt is missing: the program's messages will be in "
    "English alone (on Debian: apt-get install gettext).")
endif()

if(WIN32)
  # The Japanese catalog's bytes, as an array in a source of the program.
  set(catalog ${CMAKE_BINARY_DIR}/${HWKREF_BUILD_LOCALE_FOLDER}/ja/LC_MESSAGES/${PROJECT_NAME}.mo)
  if(NOT MSGFMT)
    set(catalog "")
  endif()
  add_custom_command(OUTPUT japanese_catalog.cpp
    COMMAND ${CMAKE_COMMAND} -DCATALOG=${catalog}
            -DSOURCE=${CMAKE_CURRENT_BINARY_DIR}/japanese_catalog.cpp
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_catalog.cmake
    DEPENDS ${catalog} cmake/embed_catalog.cmake VERBATIM)
  target_sources(hwkref_platform PRIVATE
    ${CMAKE_CURRENT_BINARY_DIR}/japanese_catalog.cpp)
endif()

if(XGETTEXT AND MSGMERGE)
  add_custom_target(update-po
    COMMAND ${XGETTEXT} --language=C++ --keyword --keyword=N_ --from-code=UTF-8
            --add-comments=TRANSLATORS: --add-location=file
            --package-name=${PROJECT_NAME}
            --package-version=${PROJECT_VERSION}
            --msgid-bugs-address=hwkref@users.noreply.invalid
            -o po/${PROJECT_NAME}.pot ${HWKREF_MESSAGE_SOURCES}
    COMMAND ${CMAKE_COMMAND} -DMSGMERGE=${MSGMERGE}
            "-DLANGUAGES=${HWKREF_LANGUAGES}" -P cmake/merge_po.cmake
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endif()
