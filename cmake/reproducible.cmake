# The same sources make the same bytes wherever they are built: paths that
# reach the objects (file names in debug information and in assertions) are
# written relative to the source and build trees.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-ffile-prefix-map=a=b HWKREF_HAS_FILE_PREFIX_MAP)
if(HWKREF_HAS_FILE_PREFIX_MAP)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
                      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()
