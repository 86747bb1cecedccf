# What the packages carry beside the program, and the date they bear. The
# Debian package holds the copyright file and changelog that Debian's
# policy asks for; the Windows ZIP holds LICENSE.txt and a README.txt.
# Included before CPack, after the CPACK_ variables are set.

# Writes `content` to `file` in the binary directory, unless it holds that
# already: an unchanged file leaves what is made from it alone.
function(hwkref_write file content)
  set(path ${CMAKE_CURRENT_BINARY_DIR}/${file})
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
  CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# Returns in `out` the seconds from 1970-01-01 00:00 UTC to the start of the
# day `date` (YYYY-MM-DD).
function(hwkref_date_seconds date out)
  string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${date}")
  math(EXPR y "${CMAKE_MATCH_1}")
  math(EXPR m "${CMAKE_MATCH_2}")
  math(EXPR d "${CMAKE_MATCH_3}")
  # Days since 1970-01-01 in the proleptic Gregorian calendar, counted
  # from March so that the leap day falls at the end of a year.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400
                  + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
  math(EXPR seconds "${days} * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# Returns in `out` the time `seconds` from 1970 as Debian's changelog writes
# it, "Sun, 13 Dec 2026 00:00:00 +0000".
function(hwkref_changelog_date seconds out)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP formatted "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${formatted}" PARENT_SCOPE)
endfunction()

# The Debian changelog, from CHANGELOG.md: each "## VERSION - DATE" heading
# and the "-" items under it, their lines kept as they are wrapped; and the
# time of the newest release, in seconds, in `release_epoch`. A release is
# dated 00:00 UTC on its day, and an hour later for each earlier release of
# the same day, since Debian's changelog must date a newer entry later.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog_lines)
set(release_days)
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
    list(APPEND release_days ${CMAKE_MATCH_2})
  endif()
endforeach()
set(changelog)
set(release_date)
set(release_epoch)
foreach(line IN LISTS changelog_lines)
  string(REPLACE "`" "" line "${line}")
  if(line MATCHES "^## ([^ ]+) - ([0-9-]+)$")
    if(release_date)
      string(APPEND changelog "\n -- ${CPACK_PACKAGE_CONTACT}  ${release_date}\n\n")
    endif()
    string(APPEND changelog "${PROJECT_NAME} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    # The days of this release and the older ones, newest first.
    list(POP_FRONT release_days day)
    set(same_day 0)
    foreach(older IN LISTS release_days)
      if(older STREQUAL day)
        math(EXPR same_day "${same_day} + 1")
      endif()
    endforeach()
    hwkref_date_seconds(${day} seconds)
    math(EXPR seconds "${seconds} + 3600 * ${same_day}")
    if(NOT release_epoch)
      set(release_epoch ${seconds})
    endif()
    hwkref_changelog_date(${seconds} release_date)
  elseif(release_date AND line MATCHES "^- (.*)$")
    string(APPEND changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(release_date AND line MATCHES "^  (.*)$")
    string(APPEND changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT release_date)
  message(FATAL_ERROR "CHANGELOG.md has no release")
endif()

# Two packages made from the same sources are the same bytes: every file in
# them is dated from the newest release in CHANGELOG.md, as Debian dates a
# package from its changelog, unless SOURCE_DATE_EPOCH is set when the
# package is made. A git checkout and a source tarball of one commit thus
# make the same package. packaging/release.sh reads the date from the cache.
set(HWKREF_RELEASE_EPOCH ${release_epoch} CACHE INTERNAL
  "Seconds from 1970 to the newest release in CHANGELOG.md")
file(CONFIGURE OUTPUT cpack_project.cmake CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @release_epoch@)
endif()
]] @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake)

# The packages hold the stripped program: a user has no use for its debug
# sections.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Beside hwkref.exe and its manual: the licence, and how to use the
  # program from cmd.exe and PowerShell, as text files with the name and the
  # line ends that Windows expects.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REPLACE "\n" "\r\n" license "${license}")
  hwkref_write(LICENSE.txt "${license}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt README.txt
    @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  # The same in Japanese, in UTF-8 with a byte order mark, by which Notepad
  # tells UTF-8 from the ANSI code page on any Windows.
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
    CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/README.ja.txt)
  file(READ ${PROJECT_SOURCE_DIR}/packaging/README.ja.txt readme)
  string(CONFIGURE "${readme}" readme @ONLY)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  string(ASCII 239 187 191 byte_order_mark)
  hwkref_write(README.ja.txt "${byte_order_mark}${readme}")
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.ja.txt DESTINATION .)
  # CPack's ZIP records the user id, the umask and the directory order of
  # the machine that makes it: the ZIP is written again in a fixed form.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(CONFIGURE OUTPUT cpack_zip.cmake CONTENT [[
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    execute_process(COMMAND "@Python3_EXECUTABLE@"
      "@PROJECT_SOURCE_DIR@/packaging/fixed_zip.py" "${package}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
]] @ONLY)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/cpack_zip.cmake)
  return()
endif()

set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

# The copyright file in Debian's machine-readable format, from LICENSE: its
# copyright line, and the rest as the text of the licence, which Debian
# calls Expat.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
set(copyright)
set(license_text)
foreach(line IN LISTS license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(copyright "${CMAKE_MATCH_1}")
  elseif(copyright)
    if(line STREQUAL "")
      if(license_text)
        string(APPEND license_text " .\n")
      endif()
    else()
      string(APPEND license_text " ${line}\n")
    endif()
  endif()
endforeach()
if(NOT copyright OR NOT license_text)
  message(FATAL_ERROR "LICENSE holds no copyright line and licence text")
endif()
hwkref_write(copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Source: ${CPACK_PACKAGE_HOMEPAGE_URL}

Files: *
Copyright: ${copyright}
License: Expat

License: Expat
${license_text}")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${doc_dir})

string(APPEND changelog "\n -- ${CPACK_PACKAGE_CONTACT}  ${release_date}\n")
hwkref_write(changelog "${changelog}")

find_program(GZIP gzip)
if(GZIP)
  add_custom_command(OUTPUT changelog.gz
    COMMAND ${GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/changelog > changelog.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
else()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog DESTINATION ${doc_dir})
endif()

# A cross build's package is labelled with its target's architecture, not
# the build machine's, which is all that CPack would ask dpkg for.
# dpkg-shlibdeps finds its dependencies in that architecture's libraries,
# which dpkg must have installed as a foreign architecture.
if(CMAKE_CROSSCOMPILING AND HWKREF_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${HWKREF_DEBIAN_ARCH})
endif()

# A message in Japanese holds the system's reason in Japanese where the C
# library has it, which Debian keeps apart from the library, in libc-l10n.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS libc-l10n)
