# Settings shared by every target of the Windows build.

# Everything links the compiler's runtime statically, so each binary is one file
# that imports only Windows system DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_options(-Wall -Wextra)

# GoogleTest from Debian's source package, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# A program that plays the game: the game's memory lives inside its own image
# at the fixed addresses, so the image base is fixed and its own code and data
# are placed above the game's memory.
function(vellmared_game_image target)
  target_link_options(${target} PRIVATE
    -Wl,--image-base=0x400000 -Wl,--disable-dynamicbase
    -Wl,--section-start=.gamemem=0x560000
    -Wl,--section-start=.text=0x9C1000)
endfunction()

# Test and tool binaries go where the simulated game finds its plug-ins.
set(VELLMARED_RUNTIME_DIR ${CMAKE_BINARY_DIR}/bin)
