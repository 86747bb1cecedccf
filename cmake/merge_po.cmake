# Merges po/hwkref.pot into po/LANG.po for each of LANGUAGES, keeping what
# is translated; a message whose English changed is marked fuzzy, for its
# translator to look at again.
# Usage: cmake -DMSGMERGE=msgmerge "-DLANGUAGES=ja;..." -P merge_po.cmake
foreach(language IN LISTS LANGUAGES)
  execute_process(COMMAND ${MSGMERGE} --quiet --update --backup=none
    --add-location=file po/${language}.po po/hwkref.pot
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
