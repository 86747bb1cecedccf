# Writes SOURCE, a C++ source that holds the bytes of CATALOG, a .mo file,
# as hwkref::platform::JAPANESE_CATALOG; an empty CATALOG gives an empty
# catalog, which translates nothing.
# Usage: cmake -DCATALOG=FILE -DSOURCE=FILE -P embed_catalog.cmake
set(bytes "")
set(size 0)
if(CATALOG)
  file(READ ${CATALOG} hex HEX)
  string(LENGTH "${hex}" size)
  math(EXPR size "${size} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # 16 bytes a line.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n  " bytes "${bytes}")
endif()
file(WRITE ${SOURCE} "// Made by cmake/embed_catalog.cmake from the catalog of po/ja.po.
#include <cstddef>

namespace hwkref::platform {

extern const unsigned char JAPANESE_CATALOG[];
extern const std::size_t JAPANESE_CATALOG_SIZE;

const unsigned char JAPANESE_CATALOG[] = {
  ${bytes}0};
const std::size_t JAPANESE_CATALOG_SIZE = ${size};

} // namespace hwkref::platform
")
