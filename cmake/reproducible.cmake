# The same sources make the same bytes wherever they are built: paths that
# reach the objects (file names in debug information and in assertions) are
# written relative to the source and build trees.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ffile-prefix-map=a=b HWKREF_HAS_FILE_PREFIX_MAP)
if(HWKREF_HAS_FILE_PREFIX_MAP)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

# A Windows executable's header holds the time it was linked, unless the
# linker is told to write 0 there.
if(MINGW)
  include(CheckLinkerFlag)
  check_linker_flag(CXX LINKER:--no-insert-timestamp HWKREF_HAS_NO_INSERT_TIMESTAMP)
  if(HWKREF_HAS_NO_INSERT_TIMESTAMP)
    add_link_options(LINKER:--no-insert-timestamp)
  else()
    message(WARNING "The linker cannot leave the time out of hwkref.exe: "
      "two builds of it will differ.")
  endif()
endif()
