# Tests of the settings menu: its panels in a bare menu-library context, and the menu drawn in a
# real window under Xvfb, driven by X events (screenshots in English and German are kept next to
# the test program).
tambro_test(test_menu_panels SOURCES test_menu_panels.cpp host_fixture.cpp
            LIBS tambro_host_test_support tambro_main gbrt_empty_dispatch)
tambro_test(test_menu_window SOURCES test_menu_window.cpp LIBS tambro_host_test_support)
target_include_directories(test_menu_window SYSTEM PRIVATE /usr/include/stb)
target_compile_definitions(test_menu_window PRIVATE TAMBRO_ACID2_EXE="${ACID2_EXE}"
                                                    TAMBRO_ARTIFACT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
if(TARGET TAMBRO_acid2)
  add_dependencies(test_menu_window TAMBRO_acid2)
endif()

# The game's debug commands through the real debug server.
tambro_test(test_game_debug SOURCES test_game_debug.cpp host_fixture.cpp
            LIBS tambro_debug_client tambro_host_test_support tambro_main gbrt_empty_dispatch)

# Key taps shorter than a menu frame.
find_package(SDL2 REQUIRED)
tambro_test(test_menu_key_taps SOURCES test_menu_key_taps.cpp ${CMAKE_SOURCE_DIR}/host/menu_key_taps.cpp LIBS SDL2::SDL2)
