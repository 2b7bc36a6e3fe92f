# Dear ImGui 1.86 from the setup's deps folder, built as static libraries.
#   imgui_core      the core (context, widgets, draw lists, font atlas)
#   imgui_win32     the core with the Win32 and Direct3D 9 back ends (Windows build)
#   imgui_win32_te  the same with the test-engine hooks enabled, for the test build
set(IMGUI_CORE_SOURCES
  ${IMGUI_DIR}/imgui.cpp
  ${IMGUI_DIR}/imgui_draw.cpp
  ${IMGUI_DIR}/imgui_tables.cpp
  ${IMGUI_DIR}/imgui_widgets.cpp)

# The library's demo window is not built; its symbol is not referenced.
add_library(imgui_core STATIC ${IMGUI_CORE_SOURCES})
target_include_directories(imgui_core SYSTEM PUBLIC ${IMGUI_DIR})
target_compile_definitions(imgui_core PUBLIC IMGUI_DISABLE_DEMO_WINDOWS)

if(WIN32)
  set(IMGUI_BACKEND_SOURCES
    ${IMGUI_DIR}/backends/imgui_impl_win32.cpp
    ${IMGUI_DIR}/backends/imgui_impl_dx9.cpp)
  foreach(variant imgui_win32 imgui_win32_te)
    add_library(${variant} STATIC ${IMGUI_CORE_SOURCES} ${IMGUI_BACKEND_SOURCES})
    target_include_directories(${variant} SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
    # MinGW builds leave the default IME handler out unless it is asked for;
    # it places the composition window at the text cursor (imm32).
    target_compile_definitions(${variant} PUBLIC IMGUI_DISABLE_DEMO_WINDOWS IMGUI_ENABLE_WIN32_DEFAULT_IME_FUNCTIONS)
    target_link_libraries(${variant} PUBLIC d3d9 gdi32 dwmapi imm32)
  endforeach()
  target_compile_definitions(imgui_win32_te PUBLIC IMGUI_ENABLE_TEST_ENGINE)
endif()
