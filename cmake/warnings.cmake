# Warnings for our own targets; third-party headers come in as SYSTEM includes.
add_library(vestra_warnings INTERFACE)
target_compile_options(vestra_warnings INTERFACE -Wall -Wextra -Wpedantic
  -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(vestra_warnings INTERFACE -Wshadow=local)
  if(CMAKE_UNITY_BUILD)
    # A file compiled inside another is no longer its unit's main file, and GCC
    # then warns about every class holding a type of its anonymous namespace.
    target_compile_options(vestra_warnings INTERFACE -Wno-subobject-linkage)
  endif()
endif()
if(VESTRA_WERROR)
  # GCC 12's flow warnings misfire on small vector inserts at -O2; they stay
  # warnings, not errors.
  target_compile_options(vestra_warnings INTERFACE -Werror -Wno-error=stringop-overflow
    -Wno-error=array-bounds -Wno-error=stringop-overread -Wno-error=restrict)
endif()
if(VESTRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VESTRA_FUZZ)
  # Everything is instrumented, the engine library too: coverage for libFuzzer
  # to steer by, and the sanitizers to stop at the first fault it finds. The
  # fuzz targets alone link libFuzzer's driver (fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
