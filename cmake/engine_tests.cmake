# The tests that need nothing but the engine and the tests' in-memory data set:
# no tools, no fuzz support, no window, no program run as a child process.
# Builds for other machines run these, one program per group, a group per
# layer of the engine, so that a build links a few programs and runs them side
# by side. A test source joins a group here by name.
set(QVN_ENGINE_TEST_GROUPS tables world raycast render control shell)
set(QVN_ENGINE_TESTS_tables tables_test exact_trig_test extended_test)
set(QVN_ENGINE_TESTS_world level_test pictures_test door_table_test)
set(QVN_ENGINE_TESTS_raycast raycast_tracers_test raycast_viewcast_test)
set(QVN_ENGINE_TESTS_render render_floor_test render_walls_test)
set(QVN_ENGINE_TESTS_control collision_test doors_test keyboard_test motion_test)
set(QVN_ENGINE_TESTS_shell driver_test platform_test frame_schedule_test gamepad_keys_test
    key_code_names_test key_script_test)
