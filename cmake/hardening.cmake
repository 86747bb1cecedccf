# Hardening: the compiler and linker flags that Debian builds its own
# packages with. Each is used only where the compiler and the target take
# it: gcc for aarch64 and s390x rejects -fcf-protection, for one.
#
# Windows executables are left as mingw-w64 makes them, with address space
# randomisation and no-execute data on by default. Windows probes every
# page of a large stack frame itself, and its executables carry no
# branch-target marks; mingw-w64's stack protector would import ADVAPI32
# for its random canary, and its gcc fails with an internal error on
# -fstack-clash-protection.
if(WIN32)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Adds `flag` to every compile where the compiler takes it; `var` caches
# the answer.
function(hwkref_harden_compile flag var)
  check_cxx_compiler_flag(${flag} ${var})
  if(${var})
    add_compile_options(${flag})
  endif()
endfunction()

# Adds `flag` to every link where the linker takes it.
function(hwkref_harden_link flag var)
  check_linker_flag(CXX ${flag} ${var})
  if(${var})
    add_link_options(${flag})
  endif()
endfunction()

# The stack protector needs its runtime at link time too, on some targets.
set(CMAKE_REQUIRED_LINK_OPTIONS -fstack-protector-strong)
hwkref_harden_compile(-fstack-protector-strong HWKREF_HAS_STACK_PROTECTOR)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(HWKREF_HAS_STACK_PROTECTOR)
  add_link_options(-fstack-protector-strong)
endif()
hwkref_harden_compile(-fstack-clash-protection HWKREF_HAS_STACK_CLASH)
hwkref_harden_compile(-fcf-protection HWKREF_HAS_CF_PROTECTION)

# Fortified memory and string functions. glibc checks them only when
# optimising, and warns at -O0, so Debug builds go without. Under the
# sanitizers they stay off too: the checked variants bypass the
# sanitizers' own, closer checks of the same calls. A compiler that
# defines a level of its own is overridden rather than redefined.
if(NOT HWKREF_SANITIZE AND NOT HWKREF_FUZZ)
  add_compile_options(
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()

# A position-independent executable, and relocations made read-only once
# they are all resolved at start-up.
check_pie_supported(OUTPUT_VARIABLE pie_message LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
hwkref_harden_link(LINKER:-z,relro HWKREF_HAS_RELRO)
hwkref_harden_link(LINKER:-z,now HWKREF_HAS_BIND_NOW)
